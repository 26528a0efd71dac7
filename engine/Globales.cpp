#include "engine/Globales.h"

#include <cmath>

#include "platform/sys/Files.h"
#include "platform/values/Errores.h"

// ---------------------------------------------------------------------------
// State

QString RutaPrograma, RutaBases, RutaDatos, RutaImagenes;
std::optional<QStringList> ListaImagenes;
QString Entidad, CifEntidad, Provincia, Comunidad, Ejercicio;
QDate FechaContable;
QString Alcalde, Secretario, Tesorero;
QString IVA0, IVA1, IVA2, IVA3;
QString Vinculacion, Pagos, DudosoCobro, FechaBloqueo, Habitantes;
bool EjercicioCerrado = false, AperturasPendientes = false, ActualizarAlIniciar = false;
QString TituloListado;
TCamposTexto CamposTexto;

void TCamposTexto::AjustaAnchos()
{
    for (QString* s : {&Entidad, &Provincia, &Comunidad, &Alcalde, &Secretario, &Tesorero})
        *s = Corta(*s, AnchoNombre);
    Cif = Corta(Cif, AnchoCif);
    Ejercicio = Corta(Ejercicio, AnchoEjercicio);
    for (QString& s : Ingresos)
        s = Corta(s, AnchoImporte);
    for (QString& s : Gastos)
        s = Corta(s, AnchoImporte);
    for (QString* s : {&TotalIngresos, &TotalGastos, &IngresosNoFinancieros, &GastosNoFinancieros, &Diferencia})
        *s = Corta(*s, AnchoImporte);
    Estabilidad = Corta(Estabilidad, AnchoEstabilidad);
    Cumple = Corta(Cumple, AnchoCumple);
}

QString Corta(const QString& texto, int ancho) { return texto.left(ancho < 0 ? 0 : ancho); }

QString ConBarra(const QString& carpeta) { return Files::withSlash(carpeta); }

void PonRutaPrograma(const QString& carpeta)
{
    RutaPrograma = ConBarra(carpeta);
    RutaBases = RutaPrograma + QStringLiteral("BASES/");
    RutaDatos = RutaPrograma;
}

void PonEjercicio(const QString& ejercicio)
{
    Ejercicio = Corta(QuitaEspacios(ejercicio), Ancho::Ejercicio);
    RutaDatos = Ejercicio.isEmpty() ? RutaPrograma : RutaPrograma + Ejercicio + QLatin1Char('/');
}

void PonEntidad(const QString& entidad, const QString& cif, const QString& provincia,
                const QString& comunidad)
{
    Entidad = Corta(entidad, Ancho::Entidad);
    CifEntidad = Corta(cif, Ancho::CifEntidad);
    Provincia = Corta(provincia, Ancho::Provincia);
    Comunidad = Corta(comunidad, Ancho::Comunidad);
}

void AjustaAnchos()
{
    PonEntidad(Entidad, CifEntidad, Provincia, Comunidad);
    Ejercicio = Corta(Ejercicio, Ancho::Ejercicio);
    for (QString* s : {&Alcalde, &Secretario, &Tesorero})
        *s = Corta(*s, Ancho::Claveros);
    for (QString* s : {&IVA0, &IVA1, &IVA2, &IVA3})
        *s = Corta(*s, Ancho::IVA);
    Vinculacion = Corta(Vinculacion, Ancho::Vinculacion);
    Pagos = Corta(Pagos, Ancho::Pagos);
    DudosoCobro = Corta(DudosoCobro, Ancho::DudosoCobro);
    FechaBloqueo = Corta(FechaBloqueo, Ancho::FechaBloqueo);
    Habitantes = Corta(Habitantes, Ancho::Habitantes);
    CamposTexto.AjustaAnchos();
}

void ReiniciaGlobales()
{
    for (QString* s : {&RutaPrograma, &RutaBases, &RutaDatos, &RutaImagenes, &Entidad, &CifEntidad,
                       &Provincia, &Comunidad, &Ejercicio, &Alcalde, &Secretario, &Tesorero, &IVA0,
                       &IVA1, &IVA2, &IVA3, &Vinculacion, &Pagos, &DudosoCobro, &FechaBloqueo,
                       &Habitantes, &TituloListado})
        s->clear();
    ListaImagenes.reset();
    FechaContable = QDate();
    EjercicioCerrado = AperturasPendientes = ActualizarAlIniciar = false;
    CamposTexto.Limpia();
}

// ---------------------------------------------------------------------------
// Texts

QString SubCadena(const QString& Texto, int Inicio, int Cuenta)
{
    if (Inicio < 1)
        Inicio = 1;
    if (Cuenta <= 0 || Inicio > Texto.size())
        return QString();
    return Texto.mid(Inicio - 1, Cuenta);
}

QString QuitaEspacios(const QString& Texto)
{
    int a = 0, b = Texto.size();
    while (a < b && Texto.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && Texto.at(b - 1) == QLatin1Char(' '))
        --b;
    return Texto.mid(a, b - a);
}

QString RellenaIzquierda(const QString& Texto, int Ancho, QChar Relleno)
{
    if (Texto.size() >= Ancho)
        return Texto;
    return QString(Ancho - Texto.size(), Relleno) + Texto;
}

QString SoloAlfanumericos(const QString& Texto)
{
    static const QString validos = QStringLiteral("0123456789ABCDEFGHIJKLMN\u00D1OPQRSTUVWXYZ");
    QString r;
    r.reserve(Texto.size());
    for (QChar c : Texto)
        if (validos.contains(c))
            r += c;
    return r;
}

QString TextoFecha(const QString& Texto)
{
    const QString t = QuitaEspacios(Texto);
    return t == QLatin1String("/  /") ? QString() : t;
}

// ---------------------------------------------------------------------------
// Codes, keys, amounts

QString FormatoCodigo10(int Numero) { return QString::asprintf("%.10d", Numero); }

QString CodigoConPrefijo(const QString& Prefijo, int Numero)
{
    return Prefijo + QString::asprintf("%.7d", Numero);
}

QString FormatoPartida(const QString& Clave)
{
    if (Clave.isEmpty())
        return QString();
    if (Clave.startsWith(QLatin1Char('G')))
        return SubCadena(Clave, 2, 1) + QLatin1Char('.') + SubCadena(Clave, 3, 3) + QLatin1Char('.')
            + SubCadena(Clave, 6, 2);
    return SubCadena(Clave, 3, 3) + QLatin1Char('.') + SubCadena(Clave, 6, 2);
}

QChar DigitoControlCCC(const QString& Numero)
{
    // A whole number, as a 64-bit value: ten digits do not fit in 32 bits.
    const QString t = Numero.trimmed();
    bool ok = !t.isEmpty();
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            ok = false;
    const qint64 n = ok ? t.toLongLong(&ok) : 0;
    if (!ok || n > 9999999999LL)
        throw ErrorConversion(QStringLiteral("'%1' no es un número de cuenta válido.").arg(Numero));
    static const int pesos[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    const QString d = QString::asprintf("%.10lld", static_cast<long long>(n));
    int suma = 0;
    for (int i = 0; i < 10; ++i)
        suma += (d.at(i).unicode() - '0') * pesos[i];
    const int r = suma % 11;
    const int digito = r == 0 ? 0 : r == 1 ? 1 : 11 - r;
    return QChar('0' + digito);
}

bool CompruebaCCC(const QString& Cuenta)
{
    QString d;
    for (QChar c : Cuenta) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('/'))
            return false;
    }
    if (d.size() != 20)
        return false;
    return d.at(8) == DigitoControlCCC(d.left(8)) && d.at(9) == DigitoControlCCC(d.mid(10));
}

namespace {

const char* const kUnidades[10] = {"UN ", "DOS ", "TRES ", "CUATRO ", "CINCO ", "SEIS ", "SIETE ", "OCHO ", "NUEVE ", ""};
const char* const kOnceADiecinueve[10] = {"ONCE ", "DOCE ", "TRECE ", "CATORCE ", "QUINCE ", "DIECISEIS ",
                                          "DIECISIETE ", "DIECIOCHO ", "DIECINUEVE ", ""};
const char* const kDecenas[10] = {"DIEZ ", "VEINTE ", "TREINTA ", "CUARENTA ", "CINCUENTA ", "SESENTA ",
                                  "SETENTA ", "OCHENTA ", "NOVENTA ", "VEINTI"};
const char* const kCentenas[10] = {"CIEN ", "DOSCIENTOS ", "TRESCIENTOS ", "CUATROCIENTOS ", "QUINIENTOS ",
                                   "SEISCIENTOS ", "SETECIENTOS ", "OCHOCIENTOS ", "NOVECIENTOS ", "CIENTO "};

// Spells a whole number below 10^12 from its 12-digit form.
QString Deletrea(qint64 n)
{
    const QString d = QString::asprintf("%.12lld", static_cast<long long>(n));
    auto dig = [&](int p) { return d.at(p - 1).unicode() - '0'; };   // p = 1..12
    auto grupo = [&](int p) { return d.mid(((p - 1) / 3) * 3, 3); }; // group of position p
    QString r;
    bool empezado = false;
    for (int p = 1; p <= 12; ++p) {
        const int c = dig(p);
        if (!empezado && c == 0)
            continue;
        empezado = true;
        switch ((p - 1) % 3) {
        case 0:  // hundreds
            if (c != 0)
                r += QLatin1String(c == 1 && (dig(p + 1) != 0 || dig(p + 2) != 0) ? kCentenas[9] : kCentenas[c - 1]);
            break;
        case 1: {  // tens
            const int u = dig(p + 1);
            if (c == 0)
                break;
            if (u == 0)
                r += QLatin1String(kDecenas[c - 1]);
            else if (c == 1)
                r += QLatin1String(kOnceADiecinueve[u - 1]);
            else if (c == 2)
                r += QLatin1String(kDecenas[9]);
            else
                r += QLatin1String(kDecenas[c - 1]) + QLatin1String("Y ");
            break;
        }
        default: {  // units, then the group's noun
            const bool decenaUno = dig(p - 1) == 1;
            const bool milSolo = (p == 3 || p == 9) && grupo(p) == QLatin1String("001");
            if (c != 0 && !decenaUno && !milSolo)
                r += QLatin1String(kUnidades[c - 1]);
            if ((p == 3 || p == 9) && grupo(p) != QLatin1String("000"))
                r += QLatin1String("MIL ");
            else if (p == 6)
                r += QLatin1String(d.left(6) == QLatin1String("000001") ? "MILLON " : "MILLONES ");
            break;
        }
        }
    }
    return r;
}

} // namespace

QString ImporteEnLetras(Importe Valor)
{
    static const Importe maximo = Importe::desdeCentimos(99999999999999LL);  // 999.999.999.999,99
    // Both bounds, not abs(): the most negative amount has no positive twin.
    if (Valor > maximo || Valor < -maximo)
        return QStringLiteral("ERROR EN ARGUMENTOS");
    const bool negativo = Valor.esNegativo();
    const int64_t bruto = Valor.abs().bruto();
    const qint64 entero = bruto / Importe::Escala;
    const qint64 centimos = (bruto % Importe::Escala + 50) / 100;  // fraction x 100 + 0,5, truncated

    QString r = Deletrea(entero);
    if (r.isEmpty())
        r = QStringLiteral("CERO ");
    r += QLatin1String("EUROS ");
    if (centimos != 0)
        r += QLatin1String("CON ") + Deletrea(centimos) + QLatin1String("CENTIMOS");
    while (r.endsWith(QLatin1Char(' ')))
        r.chop(1);
    if (negativo)
        r.prepend(QLatin1String("MENOS "));
    return r;
}

long double Redondea(long double Valor, int Decimales)
{
    const long double f = std::pow(10.0L, static_cast<long double>(Decimales));
    const long double x = Valor * f;
    const long double entero = std::trunc(x);
    return (entero + std::trunc((x - entero) * 2)) / f;
}

// ---------------------------------------------------------------------------
// Files

bool CopiaFicheros(const QString& Origen, const QString& Destino, const QString& Mascara)
{
    const QString o = ConBarra(Origen), d = ConBarra(Destino);
    for (const QString& nombre : Files::list(o, Mascara))
        Files::copyFile(o + nombre, d + nombre);  // a failure is passed over
    return true;
}

void BuscaFicheros(const QString& Carpeta, const QString& Mascara, QStringList& Lista, bool Recursivo)
{
    const QString c = ConBarra(Carpeta);
    if (Recursivo)
        for (const QString& sub : Files::subfolders(c))
            BuscaFicheros(c + sub, Mascara, Lista, true);
    for (const QString& nombre : Files::list(c, Mascara))
        Lista << c + nombre;
}

void BorraFicheros(const QString& Carpeta, const QString& Mascara)
{
    QStringList lista;
    BuscaFicheros(Carpeta, Mascara, lista, false);
    for (const QString& p : lista)
        Files::removeFile(p);
}

void VaciaCarpeta(const QString& Carpeta)
{
    if (!QuitaEspacios(Carpeta).isEmpty())
        Files::emptyFolder(Carpeta);
}

// ---------------------------------------------------------------------------
// Codes and look-ups on the tables of the year

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include <QSet>

namespace {

QSet<QString> CodigosDe(const QString& base, const QString& tabla)
{
    QSet<QString> codigos;
    db::Query q(base, QStringLiteral("SELECT CODIGO FROM ") + db::tableBaseName(tabla));
    for (q.open(); !q.eof(); q.next())
        codigos.insert(q.asString(0));
    return codigos;
}

bool HayOperacion(const QString& condicion)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT 1 FROM ASIENTOS WHERE ") + condicion +
                               QStringLiteral(" LIMIT 1"));
    q.open();
    return !q.eof();
}

} // namespace

QString SiguienteCodigo(const QString& Tabla)
{
    const QSet<QString> usados = CodigosDe(RutaDatos, Tabla);
    for (int n = 1;; ++n) {
        const QString c = FormatoCodigo10(n);
        if (!usados.contains(c))
            return c;
    }
}

QString SiguienteCodigoValor() { return SiguienteCodigo(QStringLiteral("VALORES.DB")); }

QString SiguienteCodigoPrefijo(const QString& Tabla, const QString& Base, const QString& Prefijo)
{
    const QSet<QString> usados = CodigosDe(Base, Tabla);
    for (int n = 0;; ++n) {
        const QString c = CodigoConPrefijo(Prefijo, n);
        if (!usados.contains(c))
            return c;
    }
}

QString BuscaCampo(const QString& Base, const QString& Tabla, const QString& Indice,
                   const QStringList& Claves, const QString& Campo)
{
    db::Table t(Base, Tabla, Indice);
    std::vector<db::Value> claves;
    for (const QString& c : Claves)
        claves.emplace_back(c);
    return t.findKey(claves) ? t.asString(Campo) : QString();
}

bool HayCierre() { return HayOperacion(QStringLiteral("OPERACION = 'CIERRE'")); }

bool HayAperturasPendientes()
{
    return HayOperacion(QStringLiteral("OPERACION IN ('cdogsc', 'cdoisc')"));
}

void QuitaAfectado(const QString& Afectado, const QString& Partida)
{
    db::Query q(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET AFECTADO = '' "
                                          "WHERE AFECTADO = ? AND PARTIDA = ?"));
    q.addBind(Afectado);
    q.addBind(Partida);
    q.exec();
}
