// Qt's application object applies the environment's locale to every
// category; the C library's numbers must stay "C" in every program of ours,
// or libxlsxwriter (and anything printing through the C library) writes the
// desktop's decimal comma into files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST(NumerosC, LaAplicacionDejaLosNumerosDelCEnCYElRestoDelUsuario)
{
    if (qEnvironmentVariableIsSet("TM_NUMEROS_HIJO")) {
        // The child: started under the Spanish locale, its application
        // object (the shared test main's) already made.
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", 1250.4);
        EXPECT_STREQ(b, "1250.40");
        EXPECT_STREQ(std::localeconv()->decimal_point, ".");
        EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
        EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "es_ES.UTF-8");
        EXPECT_EQ(std::string(std::setlocale(LC_COLLATE, nullptr)), "es_ES.UTF-8");
        return;
    }
    const std::string previo = std::setlocale(LC_NUMERIC, nullptr);
    const bool hay = std::setlocale(LC_NUMERIC, "es_ES.UTF-8") != nullptr;
    std::setlocale(LC_NUMERIC, previo.c_str());
    if (!hay)
        GTEST_SKIP() << "es_ES.UTF-8 is not installed (scripts/install-deps.sh makes it)";
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("LANG", "es_ES.UTF-8");
    e.insert("LC_ALL", "es_ES.UTF-8");
    e.insert("TM_NUMEROS_HIJO", "1");
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NumerosC.*"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().constData();
}
