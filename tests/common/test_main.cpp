// Shared main of every test executable: a QApplication on the offscreen
// platform, so widget tests and pure tests run the same way under CTest.
#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// What fontconfig keeps for the life of the process (its caches of fonts and
// patterns, made at the first layout) and what D-Bus keeps under a real X
// server are not leaks of ours; the fuzzers read the first rule from
// tests/fuzz/lsan.supp.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
