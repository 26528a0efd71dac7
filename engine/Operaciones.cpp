/*
 * Holds the fixed table of accounting operations and turns codes into what the rest of the program
 * shows or computes: a position within a group, a sign, a payment text or a name read from the
 * database. Codes and positions convert both ways through a group's primero and tamano, which
 * count rows of the table from 1. The name searches all pass through one helper that runs a bound
 * query on RutaDatos and gives an empty string when no row matches. Nothing is cached, so each
 * search opens its own query.
 */
#include "engine/Operaciones.h"

#include "engine/Globales.h"
#include "platform/db/Query.h"

// Row order matters: a group is a run of consecutive rows found by position, so inserting,
// removing or moving a row shifts the groups after it, and their primero and tamano must follow.
// The last column is the sign that FactorSigno reads, "-" for operations that subtract.
const std::array<TOperacion, 51> TablaOperaciones{{
    {"PCTEIRD", "RECONOCIMIENTO", "DE DERECHOS", ""},
    {"PCTEICD", "COBRO", "DE DERECHOS", ""},
    {"PCTEIRC", "RECONOCIMIENTO ", "Y COBRO DE DERECHOS", ""},
    {"PCTEIBD", "BAJA", "DE DERECHOS", "-"},
    {"PCTEIAD", "APLICACIÓN DEFINITIVA", "DE DERECHOS", ""},
    {"PCTEIDR", "DEVOLUCIÓN DE DERECHOS", "RECONOCIMIENTO", "-"},
    {"PCTEIDP", "DEVOLUCIÓN DE DERECHOS", "PAGO", "-"},
    {"PCTEIDV", "DEVOLUCIÓN DE DERECHOS", "RECONOCIMIENTO Y PAGO", "-"},
    {"PCTEIDA", "DEVOLUCIÓN DE DERECHOS", "ANULACIÓN", "-"},
    {"PCTEIAM", "ANEXO MULTIAPLICACIÓN", "DE INGRESOS", ""},
    {"PCTEGRO", "RECONOCIMIENTO", "DE OBLIGACIONES", ""},
    {"PCTEGPO", "PAGO", "DE OBLIGACIONES", ""},
    {"PCTEGRP", "RECONOCIMIENTO Y PAGO", "DE OBLIGACIONES", ""},
    {"PCTEGPD", "RECONOCIMIENTO Y PAGO", "DE OBLIGACIONES", ""},
    {"PCTEGRE", "REINTEGRO", "DE GASTOS", "-"},
    {"PCTEGRD", "REINTEGRO", "DE GASTOS", "-"},
    {"PCTEGAO", "ANULACIÓN", "DE OBLIGACIONES", "-"},
    {"PCTEGCO", "COMPROMISO", "DE GASTOS", ""},
    {"PCTEGCF", "COMPROMISO", "DE GASTOS FUTUROS", ""},
    {"PCTEGAC", "ANULACIÓN DE", "COMPROMISOS DE GASTOS", ""},
    {"PCTEGAD", "APLICACIÓN DEFINITIVA", "DE GASTOS", ""},
    {"PCTEGAM", "ANEXO MULTIAPLICACIÓN", "DE GASTOS", ""},
    {"PCDOIRD", "RECAUDACIÓN", "DE DERECHOS", ""},
    {"PCDOIRS", "MODIFICACIÓN DE SALDOS", "DERECHOS", ""},
    {"PCDOIBD", "BAJA", "DE DERECHOS", "-"},
    {"PCDOIDA", "DEVOLUCIÓN DE DERECHOS", "RECONOCIMIENTO ", "-"},
    {"PCDOIDE", "DEVOLUCIÓN DE DERECHOS", "DEVOLUCIÓN EFECTIVA", "-"},
    {"PCDOIDP", "DEVOLUCIÓN DE DERECHOS", "PAGO", "-"},
    {"PCDOIDS", "DEVOLUCIÓN DE DERECHOS", "RECTIFICACIÓN DE SALDOS", "-"},
    {"PCDOIDB", "DEVOLUCIÓN DE DERECHOS", "BAJAS", ""},
    {"PCDOGPO", "PAGO", "DE OBLIGACIONES PENDIENTES", ""},
    {"PCDOGRS", "RECTIFICACIÓN DE SALDOS", "DE OBLIGACIONES", ""},
    {"PCDOGBO", "BAJA", "DE OBLIGACIONES", "-"},
    {"NPIPAIF", "INGRESO DE FONDOS", "PENDIENTES DE APLICAR", ""},
    {"NPIPAMS", "RECTIFICACIÓN", "DE SALDOS INICIALES", ""},
    {"NPINGRE", "INGRESO", "DE FONDOS", ""},
    {"NPINDEU", "INGRESO", "DE FONDOS", ""},
    {"NPINIVA", "INGRESO DE FONDOS", "I.V.A", ""},
    {"NPGPAAF", "ANTICIPO DE FONDOS", "PENDIENTES DE APLICAR", ""},
    {"NPGPARF", "REINTEGRO DE FONDOS", "PENDIENTES DE APLICAR", ""},
    {"NPGPAMS", "RECTIFICACIÓN", "DE SALDOS INICIALES", ""},
    {"NPMODIF", "RECTIFICACIÓN", "DE SALDOS INICIALES", ""},
    {"NPGASTO", "PAGO", "DE OBLIGACIONES", ""},
    {"NPPADEU", "PAGO", "DE OBLIGACIONES", ""},
    {"NPPAIVA", "PAGO DE OBLIGACIONES", "I.V.A", ""},
    {"MCMCRTE", "CON CARGO AL", "REMANENTE DE TESORERÍA", ""},
    {"MCMCNMI", "POR NUEVOS O", "MAYORES INGRESOS", ""},
    {"MCMCAMC", "POR AMPLIACIÓN", "DE CRÉDITOS", ""},
    {"MCMCGCI", "POR GENERACIÓN DE", "CRÉDITOS POR INGRESOS", ""},
    {"MCTRFCR", "TRANSFERENCIA", "DE CRÉDITOS", ""},
    {"MCBAJAS", "BAJAS ", "POR ANULACIÓN", ""},
}};

// The position is the payment type's digit, so the order must not change.
const std::array<QString, 5> TiposPago{
    QStringLiteral("INGRESO EN CUENTA"), QStringLiteral("TALÓN NOMINATIVO O AL PORTADOR"),
    QStringLiteral("TRANSFERENCIA BANCARIA"), QStringLiteral("RECIBO BANCARIO"),
    QStringLiteral("CONTADO")};

namespace {

// Linear search within the group, giving a position from 1. A code that is not there gives tamano
// + 1, not 0 or an error.
uint8_t indice(GrupoOperaciones::Grupo g, const QString& codigo)
{
    int p = 1;
    // Both primero and p count from 1, hence the two subtractions: primero 11 with p 2 reads
    // subscript 11, the row PCTEGPO. The bound is tested first, so the search does not read past
    // the group.
    while (p <= g.tamano && codigo != QLatin1String(TablaOperaciones[g.primero - 1 + p - 1].Codigo))
        ++p;
    return static_cast<uint8_t>(p);
}

// The first column of the first row of a one-parameter query, or "".
QString primero(const QString& sql, const std::vector<db::Value>& valores)
{
    db::Query q(RutaDatos, sql);
    // Values are bound in order, so they must be listed as the question marks appear in the SQL.
    for (const auto& v : valores)
        q.addBind(v);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

// The column name is spliced into the SQL text, since a placeholder can stand only for a value;
// campo must therefore be a fixed name from the code, while codigo is bound.
QString campoTercero(const QString& codigo, const char* campo)
{
    return primero(QStringLiteral("SELECT %1 FROM TERCEROS WHERE CODIGO = ?").arg(QLatin1String(campo)),
                   {codigo});
}

} // namespace

uint8_t IndiceIngresoCorriente(const QString& c) { return indice(GrupoOperaciones::PCTEI, c); }
uint8_t IndiceGastoCorriente(const QString& c) { return indice(GrupoOperaciones::PCTEG, c); }
uint8_t IndiceIngresoCerrados(const QString& c) { return indice(GrupoOperaciones::PCDOI, c); }
uint8_t IndiceGastoCerrados(const QString& c) { return indice(GrupoOperaciones::PCDOG, c); }
uint8_t IndiceIngresoNP(const QString& c) { return indice(GrupoOperaciones::NPI, c); }
uint8_t IndicePagoNP(const QString& c) { return indice(GrupoOperaciones::NPG, c); }
uint8_t IndiceModificacionCredito(const QString& c) { return indice(GrupoOperaciones::MC, c); }

// The inverse of the Indice functions. Their tamano + 1 for an unknown code falls outside the
// range and gives null here.
const TOperacion* OperacionEnGrupo(GrupoOperaciones::Grupo g, int p)
{
    if (p < 1 || p > g.tamano)
        return nullptr;
    return &TablaOperaciones[g.primero - 1 + p - 1];
}

// A null operation counts as positive, so an unknown code passed on from OperacionEnGrupo yields
// 1.
int FactorSigno(const TOperacion* op)
{
    return op && op->Signo[0] == '-' ? -1 : 1;
}

// Only a single digit from 0 to 4 is accepted; "2" gives "TRANSFERENCIA BANCARIA", while "", "5"
// or "02" give an empty string.
QString TextoTipoPago(const QString& TipoPago)
{
    if (TipoPago.size() != 1 || TipoPago[0] < u'0' || TipoPago[0] > u'4')
        return {};
    return TiposPago[TipoPago[0].unicode() - u'0'];
}

QString BuscaNombrePartida(const QString& Tipo, const QString& Clave)
{
    if (Tipo == QLatin1String("I"))
        return primero(QStringLiteral("SELECT NOMBRE FROM PRESUPUESTOI WHERE SUBCONCEPTO = ? LIMIT 1"),
                       {Clave});
    // For expenses the key joins two columns: the first character is the GRUPO and the six from
    // the third on are the SUBCONCEPTO. The second character is skipped, whatever it is:
    // "1.220000" searches for "1" and "220000".
    if (Tipo == QLatin1String("G"))
        return primero(QStringLiteral("SELECT NOMBRE FROM PRESUPUESTOG WHERE GRUPO = ? AND "
                                      "SUBCONCEPTO = ? LIMIT 1"),
                       {Clave.left(1), Clave.mid(2, 6)});
    return {};
}

// The name comes from the entries themselves, not from a budget table; when several match, the one
// with the lowest REGISTRO decides.
QString BuscaNombrePartidaCerrados(const QString& Partida, const QString& Operacion)
{
    return primero(QStringLiteral("SELECT NOMBREPARTIDA FROM ASIENTOS WHERE OPERACION = ? AND "
                                  "PARTIDA = ? ORDER BY REGISTRO LIMIT 1"),
                   {Operacion, Partida});
}

QString BuscaNombreConceptoNP(const QString& Codigo)
{
    return primero(QStringLiteral("SELECT NOMBRE FROM SUBCONNP WHERE CODIGO = ?"), {Codigo});
}

QString BuscaNombreTercero(const QString& Codigo) { return campoTercero(Codigo, "NOMBRE"); }
QString BuscaCCCTercero(const QString& Codigo) { return QuitaEspacios(campoTercero(Codigo, "CCC")); }
QString BuscaDocumentoTercero(const QString& Codigo) { return campoTercero(Codigo, "DOCUMENTO"); }

QString BuscaNombreTesoreria(const QString& Codigo)
{
    return primero(QStringLiteral("SELECT NOMBRE FROM BANCOS WHERE CODIGO = ?"), {Codigo});
}

// Splits a comma-separated list of codes, quoted or not, keeping order and duplicates: "NPINGRE",
// "NPINDEU" gives the two codes without quotes.
QStringList CodigosOperaciones(const QString& Operaciones)
{
    QStringList l;
    for (QString c : Operaciones.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Trimmed before the quotes are looked for, as a space after the comma would otherwise
        // hide the opening one. Spaces inside the quotes stay.
        c = c.trimmed();
        if (c.startsWith(QLatin1Char('"')))
            c.remove(0, 1);
        if (c.endsWith(QLatin1Char('"')))
            c.chop(1);
        // A part made only of quotes or spaces is empty by now and is dropped; SkipEmptyParts
        // catches only parts with nothing between the commas.
        if (!c.isEmpty())
            l << c;
    }
    return l;
}
