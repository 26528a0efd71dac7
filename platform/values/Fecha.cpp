#include "platform/values/Fecha.h"
#include "platform/values/Errores.h"

namespace Fecha {

namespace {

// Reads exactly `n` ASCII digits at `pos`; -1 when any is not a digit.
int digitos(const QString& t, int pos, int n)
{
    int v = 0;
    for (int i = pos; i < pos + n; ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

QString recortaBlancos(const QString& t)
{
    int a = 0, b = t.size();
    while (a < b && t.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && t.at(b - 1) == QLatin1Char(' '))
        --b;
    return t.mid(a, b - a);
}

const char* const kMeses[12] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kMesesCortos[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                      "jul", "ago", "sep", "oct", "nov", "dic"};
const char* const kDias[7] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
const char* const kDiasCortos[7] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};

} // namespace

bool esVacia(const QString& texto)
{
    const QString t = recortaBlancos(texto);
    return t.isEmpty() || t == MascaraVaciaRecortada;
}

bool analiza(const QString& texto, QDate* salida)
{
    const QString t = recortaBlancos(texto);
    if (t.size() != 10 || t.at(2) != QLatin1Char('/') || t.at(5) != QLatin1Char('/'))
        return false;
    const int d = digitos(t, 0, 2), m = digitos(t, 3, 2), a = digitos(t, 6, 4);
    if (d < 0 || m < 0 || a < 1)
        return false;
    const QDate f(a, m, d);
    if (!f.isValid())
        return false;
    if (salida)
        *salida = f;
    return true;
}

QDate desdeTexto(const QString& texto)
{
    if (esVacia(texto))
        return QDate();
    QDate f;
    if (!analiza(texto, &f))
        throw ErrorConversion(QStringLiteral("'%1' no es una fecha válida.").arg(texto));
    return f;
}

QString aTexto(const QDate& fecha)
{
    if (!fecha.isValid())
        return QString();
    // One conversion from the day number, without printf: listings write a
    // date on every row.
    int y = 0, m = 0, d = 0;
    fecha.getDate(&y, &m, &d);
    if (y < 0 || y > 9999)
        return QString::asprintf("%02d/%02d/%04d", d, m, y);
    const char16_t t[10] = {char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u'/', char16_t(u'0' + m / 10),
                            char16_t(u'0' + m % 10), u'/', char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10),
                            char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10)};
    return QString(reinterpret_cast<const QChar*>(t), 10);
}

QString aIso(const QDate& fecha)
{
    if (!fecha.isValid())
        return QString();
    return QString::asprintf("%04d-%02d-%02d", fecha.year(), fecha.month(), fecha.day());
}

int isoEn(const QDate& fecha, char (&out)[10])
{
    // An invalid date has no text (getDate would give "0000-00-00").
    if (!fecha.isValid())
        return 0;
    int y, m, d;
    fecha.getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return 0;
    const auto put = [&](int at, int value, int digits) {
        for (int k = at + digits - 1; k >= at; --k, value /= 10)
            out[k] = char('0' + value % 10);
    };
    put(0, y, 4);
    out[4] = '-';
    put(5, m, 2);
    out[7] = '-';
    put(8, d, 2);
    return 10;
}

QDate desdeIso(const QString& iso)
{
    const QString t = iso.trimmed();
    if (t.isEmpty())
        return QDate();
    if (t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const int a = digitos(t, 0, 4), m = digitos(t, 5, 2), d = digitos(t, 8, 2);
        if (a >= 1 && m >= 0 && d >= 0) {
            const QDate f(a, m, d);
            if (f.isValid())
                return f;
        }
    }
    throw ErrorConversion(QStringLiteral("'%1' no es una fecha válida.").arg(iso));
}

QString textoAIso(const QString& texto) { return aIso(desdeTexto(texto)); }

QString isoATexto(const QString& iso) { return aTexto(desdeIso(iso)); }

QString nombreMes(int mes)
{
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(kMeses[mes - 1]) : QString();
}

QString nombreMesCorto(int mes)
{
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(kMesesCortos[mes - 1]) : QString();
}

QString nombreDia(int dia)
{
    return dia >= 1 && dia <= 7 ? QString::fromUtf8(kDias[dia - 1]) : QString();
}

QString nombreDiaCorto(int dia)
{
    return dia >= 1 && dia <= 7 ? QString::fromUtf8(kDiasCortos[dia - 1]) : QString();
}

QString conMes(const QDate& fecha)
{
    if (!fecha.isValid())
        return {};
    return QString::number(fecha.day()) + QStringLiteral(" de ") + nombreMes(fecha.month()) +
           QStringLiteral(" de ") + QString::number(fecha.year());
}

QString larga(const QDate& fecha)
{
    if (!fecha.isValid())
        return {};
    return nombreDia(fecha.dayOfWeek()) + QStringLiteral(", ") + conMes(fecha);
}

} // namespace Fecha
