/*
 * Holds the state the program shares, with the helpers for text, codes, amounts, files and table
 * look-ups. The folders depend on each other: PonRutaPrograma sets the base and points RutaDatos
 * at it, and PonEjercicio then moves RutaDatos to the year, so they run in that order. The journal
 * look-ups and SiguienteCodigo open their tables in RutaDatos as it stands at the call, and so
 * answer for the year last set.
 */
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

// The names here are the struct's own members, which hide the globals of the same name. An amount
// over 20 characters would lose its last figures.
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

// QString::left returns the whole text for a negative length, so a negative width is turned to 0
// here and gives "".
QString Corta(const QString& texto, int ancho) { return texto.left(ancho < 0 ? 0 : ancho); }

QString ConBarra(const QString& carpeta) { return Files::withSlash(carpeta); }

// Drops any year folder from RutaDatos while Ejercicio keeps its value, so PonEjercicio has to be
// called again afterwards. "C:/APP" gives RutaPrograma "C:/APP/" and RutaBases "C:/APP/BASES/".
void PonRutaPrograma(const QString& carpeta)
{
    RutaPrograma = ConBarra(carpeta);
    RutaBases = RutaPrograma + QStringLiteral("BASES/");
    RutaDatos = RutaPrograma;
}

void PonEjercicio(const QString& ejercicio)
{
    // Blanks go before the cut: " 2024" must give "2024", not " 202". The folder is then built
    // from the cut value, so text and folder agree.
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

// RutaDatos is not rebuilt from the cut Ejercicio, so a change of year belongs in PonEjercicio.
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
    // The list is kept by hand: a text global added above must be added here too, or its value
    // survives the reset.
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
    // The start moves to 1 without shortening Cuenta: SubCadena("ABCDE", -1, 3) gives "ABC".
    if (Inicio < 1)
        Inicio = 1;
    if (Cuenta <= 0 || Inicio > Texto.size())
        return QString();
    return Texto.mid(Inicio - 1, Cuenta);
}

QString QuitaEspacios(const QString& Texto)
{
    // On an all-blank text a reaches b in the first loop, the second does not run and the result
    // is "".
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
    // Trimmed first, because the blank mask has blanks around its slashes. A half-filled date
    // comes back trimmed but unchecked.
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

// Both kinds of key hold the subconcept from position 3, three digits and then two; position 2 is
// the area in an expense key and a blank in an income key.
QString FormatoPartida(const QString& Clave)
{
    if (Clave.isEmpty())
        return QString();
    if (Clave.startsWith(QLatin1Char('G')))
        return SubCadena(Clave, 2, 1) + QLatin1Char('.') + SubCadena(Clave, 3, 3) + QLatin1Char('.')
            + SubCadena(Clave, 6, 2);
    return SubCadena(Clave, 3, 3) + QLatin1Char('.') + SubCadena(Clave, 6, 2);
}

// Weighs the ten digits by position and takes the sum modulo 11. For "12345679" the padded digits
// 0012345679 give 4+16+15+40+45+42+21+54 = 237, remainder 6, digit 5.
QChar DigitoControlCCC(const QString& Numero)
{
    // A whole number, as a 64-bit value: ten digits do not fit in 32 bits.
    const QString t = Numero.trimmed();
    bool ok = !t.isEmpty();
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            ok = false;
    // The limit is on the value, so leading zeros do not count against it.
    const qint64 n = ok ? t.toLongLong(&ok) : 0;
    if (!ok || n > 9999999999LL)
        throw ErrorConversion(QStringLiteral("'%1' no es un número de cuenta válido.").arg(Numero));
    static const int pesos[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    // Eight digits of entity and branch gain two zeros in front, so they meet the last eight
    // weights.
    const QString d = QString::asprintf("%.10lld", static_cast<long long>(n));
    int suma = 0;
    for (int i = 0; i < 10; ++i)
        suma += (d.at(i).unicode() - '0') * pesos[i];
    const int r = suma % 11;
    // The result must stay one digit: remainder 1 would give 10 and becomes 1, remainder 0 would
    // give 11 and becomes 0.
    const int digito = r == 0 ? 0 : r == 1 ? 1 : 11 - r;
    return QChar('0' + digito);
}

// d gathers the digits alone: entity and branch at 0 to 7, check digits at 8 and 9, account at 10
// to 19.
bool CompruebaCCC(const QString& Cuenta)
{
    QString d;
    for (QChar c : Cuenta) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('/'))
            return false;
    }
    // Must come before the indexed reads below; with exactly 20 digits both calls get pure digits
    // and cannot raise ErrorConversion.
    if (d.size() != 20)
        return false;
    return d.at(8) == DigitoControlCCC(d.left(8)) && d.at(9) == DigitoControlCCC(d.mid(10));
}

namespace {

// The words as a legal document writes them: before a noun (EUROS,
// CÉNTIMOS, MIL, MILLONES) "UNO" is always "UN", and 21 "VEINTIÚN".
const char* const kUnidades[10] = {"", "UN", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
const char* const kDiezADiecinueve[10] = {"DIEZ", "ONCE", "DOCE", "TRECE", "CATORCE", "QUINCE",
                                          "DIECISÉIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};
const char* const kVeintes[10] = {"VEINTE", "VEINTIÚN", "VEINTIDÓS", "VEINTITRÉS", "VEINTICUATRO",
                                  "VEINTICINCO", "VEINTISÉIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
const char* const kDecenas[10] = {"", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA",
                                  "OCHENTA", "NOVENTA"};
const char* const kCentenas[10] = {"", "CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS",
                                   "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

// Words joined by one blank; an empty one adds nothing.
void Anade(QString& r, const QString& palabras)
{
    if (palabras.isEmpty())
        return;
    if (!r.isEmpty())
        r += QLatin1Char(' ');
    r += palabras;
}

void Anade(QString& r, const char* palabra) { Anade(r, QString::fromUtf8(palabra)); }

// 1..999; "" for 0.
QString DeletreaGrupo(int n)
{
    QString r;
    // n has to stay under 1000, as c indexes a table of ten. 342 splits into 3 and 42:
    // "TRESCIENTOS CUARENTA Y DOS"; 121 into 1 and 21: "CIENTO VEINTIÚN".
    const int c = n / 100, d = n % 100;
    Anade(r, c == 1 && d == 0 ? "CIEN" : kCentenas[c]);
    if (d >= 30) {
        Anade(r, kDecenas[d / 10]);
        if (d % 10) {
            Anade(r, "Y");
            Anade(r, kUnidades[d % 10]);
        }
    } else if (d >= 20) {
        Anade(r, kVeintes[d - 20]);
    } else if (d >= 10) {
        Anade(r, kDiezADiecinueve[d - 10]);
    } else {
        Anade(r, kUnidades[d]);
    }
    return r;
}

// Below a million: one thousand is "MIL", never "UN MIL".
QString DeletreaMiles(qint64 n)
{
    QString r;
    const int miles = int(n / 1000), resto = int(n % 1000);
    if (miles == 1)
        r = QStringLiteral("MIL");
    else if (miles > 1)
        r = DeletreaGrupo(miles) + QStringLiteral(" MIL");
    Anade(r, DeletreaGrupo(resto));
    return r;
}

// A whole number below 10^12; "" for 0.
QString Deletrea(qint64 n)
{
    QString r;
    // Spanish counts thousands of millions, so the millions go through DeletreaMiles: 2001000000
    // is 2001 millions, "DOS MIL UN MILLONES".
    const qint64 millones = n / 1000000, resto = n % 1000000;
    if (millones == 1)
        r = QStringLiteral("UN MILLÓN");
    else if (millones > 1)
        r = DeletreaMiles(millones) + QStringLiteral(" MILLONES");
    Anade(r, DeletreaMiles(resto));
    return r;
}

} // namespace

QString ImporteEnLetras(Importe Valor)
{
    // Keeps the euros below 10^12, the limit of Deletrea; the bound is itself a whole number of
    // cents, so rounding cannot pass it.
    static const Importe maximo = Importe::desdeCentimos(99999999999999LL);  // 999.999.999.999,99
    // Both bounds, not abs(): the most negative amount has no positive twin.
    if (Valor > maximo || Valor < -maximo)
        return QStringLiteral("ERROR EN ARGUMENTOS");
    const bool negativo = Valor.esNegativo();
    // Rounded to cents first, halves up: the words say the figure printed
    // beside them (1,9950 is 2,00).
    const qint64 total = (Valor.abs().bruto() + 50) / 100;
    const qint64 entero = total / 100;
    const int centimos = int(total % 100);

    // Deletrea gives "" for 0, so 0,50 needs its own word: "CERO EUROS CON CINCUENTA CÉNTIMOS".
    QString r = entero == 0 ? QStringLiteral("CERO") : Deletrea(entero);
    // "UN MILLÓN DE EUROS", but "UN MILLÓN MIL EUROS".
    if (entero >= 1000000 && entero % 1000000 == 0)
        r += QStringLiteral(" DE");
    r += entero == 1 ? QStringLiteral(" EURO") : QStringLiteral(" EUROS");
    if (centimos != 0)
        r += QStringLiteral(" CON ") + DeletreaGrupo(centimos)
             + (centimos == 1 ? QStringLiteral(" CÉNTIMO") : QStringLiteral(" CÉNTIMOS"));
    // An amount that rounds to nothing has no sign to say.
    if (negativo && total != 0)
        r.prepend(QStringLiteral("MENOS "));
    return r;
}

// trunc cuts towards zero, so twice the remaining fraction truncates to 0 below a half and to 1 or
// -1 from a half on: 2.5 with 0 decimals is 2 + 1 = 3, and -2.5 is -2 - 1 = -3.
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

// Lista is added to, not cleared. The mask does not limit the descent: sub-folders are searched
// whatever their names.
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
    // A blank path, such as a folder global not yet set, must not reach a call that empties
    // recursively.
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

// condicion is joined into the statement as it is, so it has to be complete SQL text. LIMIT 1
// stops at the first match.
bool HayOperacion(const QString& condicion)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT 1 FROM ASIENTOS WHERE ") + condicion +
                               QStringLiteral(" LIMIT 1"));
    q.open();
    return !q.eof();
}

} // namespace

// Fills gaps: with 1, 2 and 4 in use the answer is 0000000003. Nothing is reserved; until a row is
// stored with the code, a second call returns the same one.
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

// Claves follow the order of the fields of Indice. A "" result does not tell a missing row from an
// empty column.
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

// Both values have to match, so the project stays on its other lines.
void QuitaAfectado(const QString& Afectado, const QString& Partida)
{
    db::Query q(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET AFECTADO = '' "
                                          "WHERE AFECTADO = ? AND PARTIDA = ?"));
    q.addBind(Afectado);
    q.addBind(Partida);
    q.exec();
}
