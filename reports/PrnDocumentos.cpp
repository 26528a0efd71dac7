/*
 * Prints the accounting documents of single journal entries: income and payment orders, summaries,
 * credit modifications and transfer orders. An Imprime function opens a print run and calls the
 * matching Dibuja function inside it. That one loads the row into an Asiento, works out the
 * amounts from the operation code, draws an empty frame and then fills it through small helpers.
 * Frames and helpers are tied only by the literal coordinates they both use, so moving a rule or
 * label in a frame means moving the helpers that write there. A few values, such as the year and
 * the signatories, come from globals and not from the row.
 */
#include "reports/PrnDocumentos.h"

#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "engine/Operaciones.h"
#include "books/prnlibrobancos.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"

using namespace Listado;

namespace {

// One journal row as the documents read it.
struct Asiento {
    // Number of the row, copied from the argument of LeeAsiento and printed in the certificate.
    int registro = 0;
    // The date is already text here, empty when the column is NULL, so the drawing code can print
    // it without a test.
    QString operacion, fecha, partida, partida2, descripcion, textoLibre;
    // These hold codes, not names, except for the endorsee, which is printed as stored; the names
    // are looked up while drawing. An internal treasury movement keeps the code of the paying
    // treasury in tercero.
    QString tercero, tesoreria, tipoPago, endosatario;
    Importe A, B, IVA, SS, IRPF;
    // Slot i belongs to column i + 2, and partidas[i] pairs with importes[i]. Slot 0 and the field
    // partida2 are read from the same column, PARTIDA2.
    QString partidas[8];    // PARTIDA2..PARTIDA9
    Importe importes[8];    // IMPORTE2..IMPORTE9
};

// Fills `a` from the row with this number. False means there is no such row, and `a` is then left
// as it came in, so callers must test the result before using it.
bool LeeAsiento(int Registro, Asiento& a)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM ASIENTOS WHERE REGISTRO = ?"));
    q.addBind(Registro);
    q.open();
    if (q.eof())
        return false;
    a.registro = Registro;
    a.operacion = q.asString("OPERACION");
    a.fecha = q.isNull("FECHAA") ? QString() : Fecha::aTexto(q.asDate("FECHAA"));
    a.partida = q.asString("PARTIDA");
    a.partida2 = q.asString("PARTIDA2");
    a.descripcion = q.asString("DESCRIPCION");
    a.textoLibre = q.asString("TEXTOLIBRE");
    a.tercero = q.asString("TERCERO");
    a.tesoreria = q.asString("TESORERIA");
    a.tipoPago = q.asString("TIPOPAGO");
    a.endosatario = q.asString("ENDOSATARIO");
    a.A = q.asImporte("IMPORTEA");
    a.B = q.asImporte("IMPORTEB");
    a.IVA = q.asImporte("IMPORTEIVA");
    a.SS = q.asImporte("IMPORTESS");
    a.IRPF = q.asImporte("IMPORTEIRPF");
    // The columns are numbered from 2: i = 0 reads PARTIDA2 and IMPORTE2, i = 7 reads PARTIDA9 and
    // IMPORTE9.
    for (int i = 0; i < 8; ++i) {
        a.partidas[i] = q.asString(QStringLiteral("PARTIDA%1").arg(i + 2));
        a.importes[i] = q.asImporte(QStringLiteral("IMPORTE%1").arg(i + 2));
    }
    return true;
}

// Exact comparison, case and spaces included: a code stored with a trailing blank matches none of
// the cases below.
bool Es(const QString& op, const char* codigo) { return op == QLatin1String(codigo); }

// Gives an amount the sign of its operation. Only a negative factor changes it: 100 with -1
// becomes -100, while 0 or 1 leaves 100.
Importe Por(int s, Importe i) { return s < 0 ? -i : i; }

// What both frames share: the entity box, the title, the three heading
// cells, the section title, the body box and its first label.
void CabeceraMarco(const QString& Titulo, int TamanoTitulo)
{
    CabeceraDocumento();
    Caja(65, 40, 145, 50);
    Texto(105, 42, Titulo, TamanoTitulo, Negrita, Centrado);
    // The heading box is cut at x 77 and 137 into three cells. The outer two are cut again at y
    // 64, the middle one is not. Familia centres its text on x 46, the middle of 15 to 77.
    Caja(15, 52, 200, 72);
    Linea(77, 52, 77, 72);
    Linea(137, 52, 137, 72);
    Linea(15, 64, 77, 64);
    Linea(137, 64, 200, 64);
    Texto(139, 54, QStringLiteral("EJERCICIO PRESUPUESTARIO:"), 10);
    Texto(139, 66, QStringLiteral("FECHA DIARIO:"), 10);
    Texto(17, 75, QStringLiteral("DATOS GENERALES DEL ASIENTO:"), 12, Negrita);
    // The body box runs from y 80 to 280; the horizontal rules and labels of both frames fall
    // inside it.
    Caja(15, 80, 200, 280);
    Texto(17, 81, QStringLiteral("Descripción:"), 10, Negrita);
}

// A rule from edge to edge of the body box; 15 and 200 must stay equal to the box's sides or the
// rules stop short or stick out.
void HLinea(int y) { Linea(15, y, 200, y); }

void MarcoOrden(const QString& Titulo, const QString& EtiquetaNP)
{
    // The rules below make bands that the helpers fill by fixed position: budget lines in 105 to
    // 150, the non-budgetary account, VAT and withholdings in 150 to 170, the total in 170 to 176,
    // its words in 176 to 195, and then the parties, the treasury and the certificate.
    CabeceraMarco(Titulo, 16);
    HLinea(105);
    // The amount column. It goes on to 175, past the rule at 170, so that the total has a cell of
    // its own too. Texts on the left wrap at x 169 and amounts end at 198, which keeps them on
    // their own sides of this line.
    Linea(170, 105, 170, 175);
    Texto(17, 106, QStringLiteral("Aplicación Presupuestaria: "), 10, Negrita);
    Texto(171, 106, QStringLiteral("Importe:"), 10, Negrita);
    HLinea(150);
    Texto(17, 151, EtiquetaNP, 10, Negrita);
    Texto(171, 151, QStringLiteral("Importe:"), 10, Negrita);
    HLinea(170);
    Texto(168, 171, QStringLiteral("IMPORTE TOTAL DEL DOCUMENTO:"), 10, Negrita, Derecha);
    HLinea(176);
    Texto(17, 177, QStringLiteral("Importe en Letra: "), 10, Negrita);
    HLinea(195);
    Texto(17, 196, QStringLiteral("Interesado:"), 10, Negrita);
    HLinea(205);
    Texto(17, 206, QStringLiteral("Endosatario:"), 10, Negrita);
    HLinea(215);
    Texto(17, 216, QStringLiteral("Tesorería:"), 10, Negrita);
    HLinea(225);
    Texto(17, 226, QStringLiteral("DILIGENCIA DE TOMA DE RAZÓN:"), 10, Negrita);
    Texto(185, 246, QStringLiteral("Fdo.: El Responsable."), 10, Negrita, Derecha);
    HLinea(250);
    Texto(105, 251, QStringLiteral("FIRMAS AUTORIZANTES:"), 10, Negrita, Centrado);
    HLinea(256);
}

const QString EtiquetaNPs = QStringLiteral("Aplicaciones No Presupuestarias: ");

void MarcoDosFilas(const QString& Titulo, const QString& Fila1, const QString& Fila2)
{
    // Same idea as the order frame but with two rows, 110 to 127 and 127 to 145, and no bands for
    // the parties or the treasury. Helpers that take DosFilas switch to the positions of this
    // frame when it is true.
    CabeceraMarco(Titulo, 15);
    HLinea(110);
    Linea(170, 110, 170, 150);
    Texto(17, 111, Fila1, 10, Negrita);
    Texto(171, 111, QStringLiteral("Importe:"), 10, Negrita);
    HLinea(127);
    Texto(17, 128, Fila2, 10, Negrita);
    Texto(171, 128, QStringLiteral("Importe:"), 10, Negrita);
    HLinea(145);
    Texto(170, 146, QStringLiteral("IMPORTE TOTAL DEL DOCUMENTO:"), 10, Negrita, Derecha);
    HLinea(150);
    Texto(17, 151, QStringLiteral("Importe en Letra: "), 10, Negrita);
    HLinea(170);
    HLinea(200);
    Texto(17, 201, QStringLiteral("DILIGENCIA DE TOMA DE RAZÓN:"), 10, Negrita);
    Texto(170, 235, QStringLiteral("Fdo.: El Responsable."), 10, Negrita, Derecha);
    HLinea(240);
    Texto(105, 242, QStringLiteral("FIRMAS AUTORIZANTES:"), 10, Negrita, Centrado);
    HLinea(248);
}

// --- Pieces placed alike by the drawing routines --------------------------

void Familia(const char* l1, const char* l2, const char* l3)
{
    // The literals hold accented UTF-8 letters ("ÁREA"), hence fromUtf8; a Latin-1 conversion
    // would garble them. The third line sits at 66 to fall below the rule at 64.
    Texto(46, 54, QString::fromUtf8(l1), 10, Normal, Centrado);
    Texto(46, 59, QString::fromUtf8(l2), 10, Normal, Centrado);
    Texto(46, 66, QString::fromUtf8(l3), 10, Normal, Centrado);
}

void Titulos(const QString& t1, const QString& t2)
{
    Texto(105, 54, t1, 10, Normal, Centrado);
    Texto(105, 64, t2, 10, Normal, Centrado);
}

// A code its group lacks prints empty titles.
void Titulos(const TOperacion* op)
{
    Titulos(op ? QString::fromUtf8(op->Titulo1) : QString(), op ? QString::fromUtf8(op->Titulo2) : QString());
}

// The year printed is the global Ejercicio, whatever date the entry carries.
void Anio() { Texto(170, 59, Ejercicio, 12, Negrita, Centrado); }
void FechaDiario(const Asiento& a) { Texto(198, 66, a.fecha, 10, Negrita, Derecha); }

// Description and free text: the order frame's rectangles, or the taller
// ones of the two-row frame.
void Descripcion(const Asiento& a, bool DosFilas)
{
    // The bottom edge stops one unit above the start of the free text: 93 against 94 in the order
    // frame, 97 against 98 in the two-row frame. Change both together or the texts can overlap.
    TextoAjustado(17, 85, 199, DosFilas ? 97 : 93, a.descripcion, 10);
}
void TextoLibre(const Asiento& a, bool DosFilas)
{
    if (DosFilas)
        TextoAjustado(17, 98, 199, 110, a.textoLibre, 10);
    else
        TextoAjustado(17, 94, 199, 102, a.textoLibre, 10);
}

// A budget line: display key, its name, and the amount at x 198.
void LineaPartida(int y, const QString& Clave, const QString& Nombre, Importe Valor)
{
    // One line is 4 units high, the step LineasMulti uses, and the text ends at 169, just left of
    // the amount column.
    TextoAjustado(17, y, 169, y + 4, Clave + QLatin1Char(' ') + Nombre, 10);
    Cifra(198, y, Valor, 10);
}

// The same for a key as stored, named from the budget of its side.
void LineaPresupuesto(int y, const QString& Tipo, const QString& Partida, Importe Valor)
{
    // The name is looked up with the formatted key, not the stored one. Tipo chooses the budget:
    // "I" for income, "G" for expenses.
    const QString clave = FormatoPartida(Partida);
    LineaPartida(y, clave, BuscaNombrePartida(Tipo, clave), Valor);
}

// PARTIDA2..PARTIDA9 that are filled, one under another from y.
void LineasMulti(const Asiento& a, const QString& Tipo, int y)
{
    // k counts printed lines and i counts columns, so empty columns leave no gap: with only
    // PARTIDA2 and PARTIDA5 filled and y = 110, they print at 110 and 114. Eight lines from 114
    // end at 146, still above the rule at 150. The amounts go out as stored, with no sign factor.
    int k = 0;
    for (int i = 0; i < 8; ++i)
        if (!a.partidas[i].trimmed().isEmpty())
            LineaPresupuesto(y + 4 * k++, Tipo, a.partidas[i], a.importes[i]);
}

// The non-budgetary account of an NP entry.
void LineaCuentaNP(const Asiento& a, Importe Valor)
{
    // For these entries partida2 holds the account. The line takes y 155, so a VAT line on the
    // same document has to start lower.
    TextoAjustado(17, 155, 169, 159, a.partida2 + QStringLiteral(".-") + BuscaNombreConceptoNP(a.partida2), 10);
    Cifra(198, 155, Valor, 10);
}

void Etiqueta(int x, int y, const char* texto, Importe Valor)
{
    Texto(x, y, QString::fromUtf8(texto), 10);
    Cifra(198, y, Valor, 10);
}

// Total, and the total in words.
void Total(Importe Valor, bool DosFilas)
{
    // 146 and 171 are the heights of the "IMPORTE TOTAL DEL DOCUMENTO:" label in each frame.
    Cifra(198, DosFilas ? 146 : 171, Valor, 10);
    // Figures and words come from the same signed value, so the two cannot disagree on the
    // document.
    const QString letras = ImporteEnLetras(Valor);
    if (DosFilas)
        TextoAjustado(17, 156, 198, 174, letras, 10);
    else
        TextoAjustado(17, 182, 198, 200, letras, 10);
}

void Interesado(const Asiento& a)
{
    Texto(40, 199, BuscaDocumentoTercero(a.tercero).trimmed() + QLatin1Char(' ') + BuscaNombreTercero(a.tercero), 10);
}

void Endosatario(const Asiento& a) { TextoAjustado(40, 206, 199, 215, a.endosatario, 10); }

void Tesoreria(const Asiento& a) { Texto(40, 216, BuscaNombreTesoreria(a.tesoreria), 10); }

// The treasury of a payment with its form of payment below it; a cash
// account pays "CONTADO" whatever the form stored.
void TesoreriaPago(const Asiento& a)
{
    // Both possible lines lie in the treasury band, 215 to 225. With no form of payment the name
    // alone goes on the lower line; otherwise the name moves up to 216 and the form takes 220.
    const QString nombre = BuscaNombreTesoreria(a.tesoreria);
    const QString tipo = a.tipoPago.trimmed();
    if (tipo.isEmpty()) {
        Texto(40, 220, nombre, 10);
        return;
    }
    Texto(40, 216, nombre, 10);
    // Only the first three characters count, so any account beginning with 570 is treated as cash.
    Texto(40, 220, a.tesoreria.left(3) == QLatin1String("570") ? QStringLiteral("CONTADO") : TextoTipoPago(tipo), 10);
}

void Certificado(const Asiento& a, Importe Valor, bool DosFilas)
{
    // In the order frame the text wraps at x 120 to leave the right side for the signature line,
    // which ends at 185. The two-row frame has its signature lower down, so there the text uses
    // the full width.
    const QString t = TextoCertificado(a.registro, a.fecha, FormatoImporte(Valor));
    if (DosFilas)
        TextoAjustado(17, 206, 198, 226, t, 10);
    else
        TextoAjustado(17, 232, 120, 245, t, 10);
}

// The VAT and withholding lines of a payment: each only when its stored
// amount is above zero, printed with the document's sign.
void RetencionesPago(const Asiento& a, int s)
{
    // The test is on the stored amount, before the sign: IVA 21 on a document with factor -1
    // passes and prints -21. Testing the signed value would drop the line. Each line has a fixed
    // height, so a missing one leaves its place blank.
    if (a.IVA > Importe())
        Etiqueta(17, 155, "HACIENDA PÚBLICA. IVA SOPORTADO.(+)", Por(s, a.IVA));
    if (a.SS > Importe())
        Etiqueta(17, 160, "RETENIDO POR SEGURIDAD SOCIAL.(-)", Por(s, a.SS));
    if (a.IRPF > Importe())
        Etiqueta(17, 165, "RETENIDO POR I.R.P.F.(-)", Por(s, a.IRPF));
}

// The VAT line of an income. The stored amount decides, as for payments, so
// a refund's VAT is printed (negative) and the lines add up to the total.
void IvaIngreso(const Asiento& a, int s, int y)
{
    // The height comes from the caller: 155 on budget orders, 160 on non-budgetary ones, where 155
    // is taken by the account line.
    if (a.IVA > Importe())
        Etiqueta(72, y, "HACIENDA PÚBLICA. IVA REPERCUTIDO.", Por(s, a.IVA));
}

// The head of an order: frame, family, titles, year, date, description.
template <class Marco>
void CabeceraOrden(Marco marco, const char* f1, const char* f2, const char* f3, const TOperacion* op,
                   const Asiento& a)
{
    // The frame comes in as a callable so that each order can choose its own, even by operation
    // code. It must draw an order frame, since the description below uses that frame's rectangle.
    marco();
    Familia(f1, f2, f3);
    Titulos(op);
    Anio();
    FechaDiario(a);
    Descripcion(a, false);
}

// The budget line and the total of an income: a collection whose amount
// Bruto already holds the VAT, or an entry whose VAT comes on top of A.
struct Ingreso {
    // Both amounts already carry the document's sign; callers must not apply the factor again.
    Importe partida, total;
};
Ingreso ImportesIngreso(const Asiento& a, int s, bool ConIva, Importe Bruto)
{
    // Bruto holds the VAT: with 121 and IVA 21 the budget line is 100 and the total 121.
    if (ConIva)
        return {Por(s, Bruto - a.IVA), Por(s, Bruto)};
    // The VAT is added: A = 100 and IVA 21 give the same 100 and 121.
    return {Por(s, a.A), Por(s, a.A + a.IVA)};
}

void Pie(const Asiento& a, Importe total)
{
    // Order frame only; the two-row frame has no place for the interested party and uses
    // PieDosFilas.
    Total(total, false);
    Interesado(a);
}

} // namespace

// ---------------------------------------------------------------------------
// Frames

void CabeceraDocumento()
{
    CabeceraEntidad(FormaCabecera::Vertical, Grosor, 36);
}

void MarcoIngreso(bool CartaDePago)
{
    // The two income documents differ only in their heading; the layout is the same.
    MarcoOrden(CartaDePago ? QStringLiteral("CARTA DE PAGO") : QStringLiteral("MANDAMIENTO DE INGRESO"),
               QStringLiteral("Aplicación No Presupuestaria: "));
}

void MarcoPago() { MarcoOrden(QStringLiteral("MANDAMIENTO DE PAGO"), EtiquetaNPs); }
void MarcoResumenContable() { MarcoOrden(QStringLiteral("RESUMEN CONTABLE"), EtiquetaNPs); }

void MarcoModificacionCredito()
{
    // Both rows bear the same label because a modification names budget lines on both sides.
    const QString fila = QStringLiteral("Aplicación Presupuestaria: ");
    MarcoDosFilas(QStringLiteral("MODIFICACIÓN DE CRÉDITOS"), fila, fila);
}

void MarcoResumenOperacion(const QString& Titulo, const QString& Fila1, const QString& Fila2)
{
    MarcoDosFilas(Titulo, Fila1, Fila2);
}

QString TextoCertificado(int Registro, const QString& Fecha, const QString& Importe)
{
    // The number is padded to four digits: 7 prints as 0007, while 12345 prints whole. The
    // parameter Importe is text already formatted by the caller and hides the type of that name
    // inside this function.
    return QStringLiteral("El presente documento queda reflejado en la contabilidad de la entidad con el asiento nº: ") +
           QStringLiteral("%1").arg(Registro, 4, 10, QLatin1Char('0')) + QStringLiteral(" de fecha ") + Fecha +
           QStringLiteral(", por un importe líquido de ") + Importe +
           QStringLiteral(" euros, todo lo cual, certifico.");
}

// ---------------------------------------------------------------------------
// Payment and income orders

void DibujaIngresoCorriente(int Registro, bool CartaDePago)
{
    Asiento a;
    // The row is read before anything is drawn, so an unknown number leaves the page empty,
    // without even a frame. The other order drawings do the same.
    if (!LeeAsiento(Registro, a))
        return;
    const QString& op = a.operacion;
    // The operation code is turned into an index in its group; the record found there gives the
    // titles and the sign. A null record still prints, with blank titles.
    const TOperacion* t = OperacionEnGrupo(GrupoOperaciones::PCTEI, IndiceIngresoCorriente(op));
    const int s = FactorSigno(t);
    // For these two codes the gross amount is in B; the other codes are worked out from A plus
    // VAT.
    const auto [partida, total] = ImportesIngreso(a, s, Es(op, "PCTEICD") || Es(op, "PCTEIDP"), a.B);

    CabeceraOrden([&] { MarcoIngreso(CartaDePago); }, "ÁREA DEL", "PRESUPUESTO DE INGRESOS",
                  "PRESUPUESTO CORRIENTE", t, a);
    TextoLibre(a, false);
    // This code spreads over the numbered lines, each with its own stored amount, so the single
    // budget line is not printed.
    if (Es(op, "PCTEIAM"))
        LineasMulti(a, QStringLiteral("I"), 110);
    else
        LineaPresupuesto(110, QStringLiteral("I"), a.partida, partida);
    IvaIngreso(a, s, 155);
    Pie(a, total);
    Endosatario(a);
    // These two codes leave the treasury band blank.
    if (!Es(op, "PCTEIRD") && !Es(op, "PCTEIDR"))
        Tesoreria(a);
    Certificado(a, total, false);
}

void DibujaPagoCorriente(int Registro)
{
    Asiento a;
    if (!LeeAsiento(Registro, a))
        return;
    const QString& op = a.operacion;
    const TOperacion* t = OperacionEnGrupo(GrupoOperaciones::PCTEG, IndiceGastoCorriente(op));
    const int s = FactorSigno(t);
    // These two codes charge two expense lines, A to partida and B to partida2.
    const bool dosLineas = Es(op, "PCTEGPD") || Es(op, "PCTEGRD");
    Importe partida, total;
    // B is the gross payment here, VAT included, so the budget line takes the VAT off: 121 with
    // IVA 21 gives 100.
    if (Es(op, "PCTEGPO")) {
        partida = Por(s, a.B - a.IVA);
        total = Por(s, a.B);
    } else if (dosLineas) {
        // The total is the sum of both lines: 300 and 200 make 500.
        partida = total = Por(s, a.A + a.B);
    } else {
        partida = Por(s, a.A);
        // Net to pay is the base plus VAT less withholdings: 1000 + 210 - 0 - 150 = 1060.
        total = Por(s, a.A + a.IVA - a.SS - a.IRPF);
    }

    CabeceraOrden(MarcoPago, "ÁREA DEL", "PRESUPUESTO DE GASTOS", "PRESUPUESTO CORRIENTE", t, a);
    TextoLibre(a, false);
    const QString G = QStringLiteral("G");
    if (dosLineas) {
        LineaPresupuesto(110, G, a.partida, Por(s, a.A));
        LineaPresupuesto(114, G, a.partida2, Por(s, a.B));
    } else if (Es(op, "PCTEGAM")) {
        LineasMulti(a, G, 114);
    } else {
        LineaPresupuesto(110, G, a.partida, partida);
    }
    RetencionesPago(a, s);
    Pie(a, total);
    Endosatario(a);
    // This code leaves the treasury band blank.
    if (!Es(op, "PCTEGRO"))
        TesoreriaPago(a);
    Certificado(a, total, false);
}

void DibujaIngresoCerrados(int Registro, bool CartaDePago)
{
    Asiento a;
    // PCDOIAP entries have no order and draw nothing, but the same code is passed further down
    // when looking up the line's name.
    if (!LeeAsiento(Registro, a) || Es(a.operacion, "PCDOIAP"))
        return;
    const QString& op = a.operacion;
    const TOperacion* t = OperacionEnGrupo(GrupoOperaciones::PCDOI, IndiceIngresoCerrados(op));
    const int s = FactorSigno(t);
    // Unlike the current budget, where B has it, the gross amount of these two codes is in A.
    const auto [partida, total] = ImportesIngreso(a, s, Es(op, "PCDOIRD") || Es(op, "PCDOIDP"), a.A);

    CabeceraOrden([&] { MarcoIngreso(CartaDePago); }, "ÁREA DEL", "PRESUPUESTO DE INGRESOS",
                  "PRESUPUESTOS CERRADOS", t, a);
    LineaPartida(110, FormatoPartida(a.partida), BuscaNombrePartidaCerrados(a.partida, QStringLiteral("PCDOIAP")),
                 partida);
    IvaIngreso(a, s, 155);
    Pie(a, total);
    Texto(40, 206, a.endosatario, 10);
    Tesoreria(a);
    Certificado(a, total, false);
}

void DibujaPagoCerrados(int Registro)
{
    Asiento a;
    if (!LeeAsiento(Registro, a) || Es(a.operacion, "PCDOGAP"))
        return;
    const TOperacion* t = OperacionEnGrupo(GrupoOperaciones::PCDOG, IndiceGastoCerrados(a.operacion));
    const int s = FactorSigno(t);
    // Here A is the net amount paid, so the budget line is worked back from it: 1060 + 0 + 150 -
    // 210 = 1000. This is the reverse of the sum in DibujaPagoCorriente.
    const Importe partida = Por(s, a.A + a.SS + a.IRPF - a.IVA);
    const Importe total = Por(s, a.A);

    CabeceraOrden(MarcoPago, "ÁREA DEL", "PRESUPUESTO DE GASTOS", "PRESUPUESTOS CERRADOS", t, a);
    TextoLibre(a, false);
    LineaPartida(110, FormatoPartida(a.partida), BuscaNombrePartidaCerrados(a.partida, QStringLiteral("PCDOGAP")),
                 partida);
    RetencionesPago(a, s);
    Pie(a, total);
    Endosatario(a);
    TesoreriaPago(a);
    Certificado(a, total, false);
}

void DibujaIngresoNP(int Registro, bool CartaDePago)
{
    Asiento a;
    if (!LeeAsiento(Registro, a))
        return;
    const TOperacion* t = OperacionEnGrupo(GrupoOperaciones::NPI, IndiceIngresoNP(a.operacion));
    // No sign factor: the account line and the total are both A - IVA.
    const Importe cuenta = a.A - a.IVA;
    auto marco = [&] {
        // For this code CartaDePago has no effect, because the summary frame replaces both income
        // headings.
        if (Es(a.operacion, "NPIPAMS"))
            MarcoResumenContable();
        else
            MarcoIngreso(CartaDePago);
    };
    CabeceraOrden(marco, "ÁREA DE", "NO PRESUPUESTARIOS", "INGRESOS", t, a);
    TextoLibre(a, false);
    LineaCuentaNP(a, cuenta);
    // The factor is fixed at 1 to match the unsigned account line and total.
    IvaIngreso(a, 1, 160);
    Pie(a, cuenta);
    Endosatario(a);
    Tesoreria(a);
    Certificado(a, cuenta, false);
}

void DibujaPagoNP(int Registro)
{
    Asiento a;
    if (!LeeAsiento(Registro, a))
        return;
    const TOperacion* t = OperacionEnGrupo(GrupoOperaciones::NPG, IndicePagoNP(a.operacion));
    const int s = FactorSigno(t);
    // The account line is net of VAT while the total below is the whole of A: with A = 121 and IVA
    // 21 the lines are 100 and 21 and the total 121.
    const Importe cuenta = Por(s, a.A - a.IVA);
    auto marco = [&] {
        if (Es(a.operacion, "NPGPAMS") || Es(a.operacion, "NPMODIF"))
            MarcoResumenContable();
        else
            MarcoPago();
    };
    CabeceraOrden(marco, "ÁREA DE", "NO PRESUPUESTARIO", "PAGOS", t, a);
    TextoLibre(a, false);
    LineaCuentaNP(a, cuenta);
    // RetencionesPago cannot be used here: it would print the VAT at 155, on top of the account
    // line.
    if (a.IVA > Importe())
        Etiqueta(17, 160, "HACIENDA PÚBLICA. IVA SOPORTADO.(+)", Por(s, a.IVA));
    Pie(a, Por(s, a.A));
    Endosatario(a);
    TesoreriaPago(a);
    // What the account receives net of VAT is what is certified.
    Certificado(a, cuenta, false);
}

// ---------------------------------------------------------------------------
// Summaries, credit modifications, transfer order

namespace {

void CabeceraResumen(const char* fila1, const char* fila2, const char* f3, const char* t1, const char* t2)
{
    // The frame goes first and the texts over it. Nothing here depends on the entry, so it can run
    // before the row is read.
    MarcoResumenOperacion(QStringLiteral("RESUMEN DE OPERACIÓN"), QString::fromUtf8(fila1), QString::fromUtf8(fila2));
    Familia("ÁREA DE", "NO PRESUPUESTARIO", f3);
    Titulos(QString::fromUtf8(t1), QString::fromUtf8(t2));
    Anio();
}

void CuerpoDosFilas(const Asiento& a)
{
    // Fills the parts common to two-row documents; the two-row frame must already be on the page.
    FechaDiario(a);
    Descripcion(a, true);
    TextoLibre(a, true);
}

void PieDosFilas(const Asiento& a, Importe total)
{
    // The certificate repeats the total as given, so callers pass the amount exactly as it should
    // read, sign included.
    Total(total, true);
    Certificado(a, total, true);
}

} // namespace

void DibujaLiquidacionIVA(int Registro)
{
    // The form is drawn before the row is read, so an unknown entry still prints a blank form,
    // unlike the orders. DibujaMovimientoInterno works the same way.
    CabeceraResumen("Conceptos I.V.A.:", "Resultado:", "I.V.A.", "LIQUIDACIÓN", "DE I.V.A.");
    Asiento a;
    if (!LeeAsiento(Registro, a))
        return;
    CuerpoDosFilas(a);
    Etiqueta(17, 116, "4720 - I.V.A. SOPORTADO.", a.A);
    Etiqueta(17, 120, "4770 - I.V.A. REPERCUTIDO.", a.B);
    // Input VAT less output VAT decides the account: 500 - 300 = 200 goes to 4700 as a debt of the
    // tax office; 300 - 500 = -200 goes to 4751 and prints as 200. A result of exactly zero also
    // falls to 4751.
    const Importe r = a.A - a.B;
    Etiqueta(17, 133,
             r > Importe() ? "4700 - HACIENDA PÚBLICA DEUDORA POR I.V.A." : "4751 - HACIENDA PÚBLICA ACREEDORA POR I.V.A.",
             r.abs());
    PieDosFilas(a, r.abs());
}

void DibujaMovimientoInterno(int Registro)
{
    CabeceraResumen("Entidad Pagadora:", "Entidad Beneficiaria:", "TESORERÍA", "MOVIMIENTO INTERNO", "DE TESORERÍA");
    Asiento a;
    if (!LeeAsiento(Registro, a))
        return;
    CuerpoDosFilas(a);
    // The paying side is a treasury account too, so the code in tercero is looked up among the
    // treasuries, not the third parties.
    Texto(17, 116, a.tercero + QLatin1Char(' ') + BuscaNombreTesoreria(a.tercero), 10);
    // The minus is put in front of the formatted text, so this goes through Texto, right-aligned
    // at the same x as the figure below.
    Texto(198, 116, QLatin1Char('-') + FormatoImporte(a.A), 10, Normal, Derecha);
    Texto(17, 133, a.tesoreria + QLatin1Char(' ') + BuscaNombreTesoreria(a.tesoreria), 10);
    Cifra(198, 133, a.A, 10);
    PieDosFilas(a, a.A);
}

void DibujaModificacionCredito(int Registro)
{
    Asiento a;
    // Read first, so an unknown entry leaves the page empty, as with the orders.
    if (!LeeAsiento(Registro, a))
        return;
    const QString& op = a.operacion;
    MarcoModificacionCredito();
    Familia("ÁREA DEL", "PRESUPUESTO DE GASTOS", "PRESUPUESTO CORRIENTE");
    Titulos(OperacionEnGrupo(GrupoOperaciones::MC, IndiceModificacionCredito(op)));
    Anio();
    CuerpoDosFilas(a);
    // A transfer or a cancellation takes from an expense line; the other
    // modifications are financed by an income line.
    const bool baja = Es(op, "MCTRFCR") || Es(op, "MCBAJAS");
    // The row's side follows baja: a reduction prints "(-)" and is named from the expense budget,
    // any other code prints "(+)" and is named from the income budget.
    const QString clave = FormatoPartida(a.partida);
    // A line name wraps inside its row of the frame, left of the amount.
    TextoAjustado(17, 116, 169, 127,
                  (baja ? QStringLiteral("(-) ") : QStringLiteral("(+) ")) + clave + QLatin1Char(' ') +
                      BuscaNombrePartida(baja ? QStringLiteral("G") : QStringLiteral("I"), clave),
                  10);
    Cifra(198, 116, a.A, 10, Normal, 171);
    // MCBAJAS only reduces a line, so its second row stays empty. The other codes raise the
    // expense line in partida2 by the same A.
    if (!Es(op, "MCBAJAS")) {
        const QString clave2 = FormatoPartida(a.partida2);
        TextoAjustado(17, 133, 169, 145,
                      QStringLiteral("(+) ") + clave2 + QLatin1Char(' ') +
                          BuscaNombrePartida(QStringLiteral("G"), clave2),
                      10);
        Cifra(198, 133, a.A, 10, Normal, 171);
    }
    PieDosFilas(a, a.A);
}

namespace {

// "5 de marzo de 2012".
QString FechaLarga(const QString& texto)
{
    // The entry keeps its date only as text, so it is parsed back before being written with the
    // month's name.
    return Fecha::conMes(Fecha::desdeTexto(texto));
}

// What a transfer order pays: the treasury payment the entry makes; none
// for an entry that pays nothing out.
Importe ImporteTransferencia(const Asiento& a)
{
    // The classification gives both the kind of movement and its amount; the amount counts only
    // for kind "P", so a collection can never appear here as money to transfer.
    const CobroPago c = ClasificaCobroPago(a.operacion, a.A, a.B);
    return c.tipo == QLatin1String("P") ? c.importe : Importe();
}

} // namespace

void DibujaOrdenTransferencia(int Registro)
{
    // The letter, its labels and the signatures are drawn with or without the entry; only the
    // values in the boxes depend on it.
    CabeceraDocumento();
    Texto(105, 75, QStringLiteral("ORDEN DE TRANSFERENCIA"), 16, Negrita, Centrado);
    Texto(22, 85, QStringLiteral("Muy Sres. nuestros:"), 10);
    Texto(22, 90, QStringLiteral("Les ruego tengan a bien formalizar la presente orden de transferencia."), 10);
    Caja(20, 95, 190, 245);
    Texto(22, 96, QStringLiteral("MANDANTE"), 10, Negrita);
    Texto(25, 102, Entidad, 10, Negrita);
    // These four rules divide the box into payer, beneficiary, amount and concept, with a last
    // band for place, date and signatures.
    for (int y : {115, 135, 155, 175})
        Linea(20, y, 190, y);
    Texto(22, 116, QStringLiteral("BENEFICIARIO"), 10, Negrita);
    Texto(22, 136, QStringLiteral("IMPORTE"), 10, Negrita);
    Texto(22, 156, QStringLiteral("CONCEPTO"), 10, Negrita);

    Asiento a;
    if (LeeAsiento(Registro, a)) {
        Texto(25, 110, BuscaNombreTesoreria(a.tesoreria), 10);
        Texto(25, 122,
              BuscaDocumentoTercero(a.tercero).trimmed() + QLatin1Char(' ') + BuscaNombreTercero(a.tercero).trimmed(), 10);
        Texto(25, 130, QStringLiteral("C.C.C.: ") + BuscaCCCTercero(a.tercero), 10);
        // Figures and words share this one value. An entry that pays nothing out gives zero here;
        // ImprimeOrdenTransferencia stops such an entry before it gets this far.
        const Importe importe = ImporteTransferencia(a);
        Texto(25, 142, FormatoImporte(importe), 10, Negrita);
        TextoAjustado(25, 146, 189, 154, ImporteEnLetras(importe), 10, Negrita);
        TextoAjustado(25, 162, 189, 174, a.descripcion, 10);
        Texto(105, 180, Entidad + QStringLiteral(",a ") + FechaLarga(a.fecha), 10, Normal, Centrado);
    }

    Texto(22, 188, QStringLiteral("D/Dª. ") + Alcalde.trimmed() + QStringLiteral(", Presidente - Ordenador de pagos."), 8);
    Texto(22, 192, QStringLiteral("D/Dª. ") + Secretario.trimmed() + QStringLiteral(", Interventor de fondos."), 8);
    Texto(22, 196, QStringLiteral("D/Dª. ") + Tesorero.trimmed() + QStringLiteral(", Tesorero."), 8);
    Texto(40, 205, QStringLiteral("El Presidente"), 8);
    Texto(105, 205, QStringLiteral("El Tesorero"), 8, Normal, Centrado);
    Texto(170, 205, QStringLiteral("El Interventor"), 8, Normal, Derecha);
}

// ---------------------------------------------------------------------------
// Print entry points

namespace {

// Runs one drawing as a complete print job. The drawing is called before this function returns, so
// the lambdas passed in may capture their caller's parameters by reference.
template <class Dibujo>
void ImprimeUno(const QString& Titulo, Dibujo dibujo)
{
    TEjecucionListado run{QString()};
    // A document right after a landscape report is still portrait.
    VistaPreliminar->Visor->setOrientation(QPageLayout::Portrait);
    // Drawing has to happen between Comienza and Termina.
    run.Comienza(Titulo, false);
    dibujo();
    run.Termina();
}

QString TituloIngreso(bool CartaDePago)
{
    // Title of the print job; the heading on the page itself is chosen separately in MarcoIngreso.
    return CartaDePago ? QStringLiteral("Carta de Pago") : QStringLiteral("Mandamiento de Ingreso");
}

const QString TituloPago = QStringLiteral("Mandamiento de Pago");

} // namespace

void ImprimeIngresoCorriente(int Registro, bool CartaDePago)
{
    ImprimeUno(TituloIngreso(CartaDePago), [&] { DibujaIngresoCorriente(Registro, CartaDePago); });
}

void ImprimePagoCorriente(int Registro)
{
    ImprimeUno(TituloPago, [&] { DibujaPagoCorriente(Registro); });
}

void ImprimeIngresoCerrados(int Registro, bool CartaDePago)
{
    ImprimeUno(TituloIngreso(CartaDePago), [&] { DibujaIngresoCerrados(Registro, CartaDePago); });
}

void ImprimePagoCerrados(int Registro)
{
    ImprimeUno(TituloPago, [&] { DibujaPagoCerrados(Registro); });
}

void ImprimePagoNP(int Registro)
{
    ImprimeUno(TituloPago, [&] { DibujaPagoNP(Registro); });
}

void ImprimeIngresoNP(int Registro, bool CartaDePago)
{
    ImprimeUno(QStringLiteral("Mandamiento de Ingreso"), [&] { DibujaIngresoNP(Registro, CartaDePago); });
}

void ImprimeModificacionCredito(int Registro)
{
    ImprimeUno(QStringLiteral("Modificación de Créditos"), [&] { DibujaModificacionCredito(Registro); });
}

void ImprimeLiquidacionIVA(int Registro)
{
    ImprimeUno(QStringLiteral("Liquidación del I.V.A"), [&] { DibujaLiquidacionIVA(Registro); });
}

void ImprimeMovimientoInterno(int Registro)
{
    ImprimeUno(QStringLiteral("Movimiento Interno de Tesorería"), [&] { DibujaMovimientoInterno(Registro); });
}

void ImprimeOrdenTransferencia(int Registro, const QString& CCC, const QString& Tesoreria, const QString& TipoPago)
{
    // Returns without a message when there is no bank account, the form of payment is not exactly
    // "2", or the treasury is the cash account. These values come from the caller; the drawing
    // reads its own from the row.
    if (CCC.isEmpty() || TipoPago != QLatin1String("2") || Tesoreria == CuentaCaja)
        return;
    // A bank is never asked to pay for an entry that pays nothing out of the
    // treasury (a receipt, a formalisation).
    Asiento a;
    // An entry that cannot be read does not stop here: the && is false, and the blank form is
    // printed.
    if (LeeAsiento(Registro, a) && ClasificaCobroPago(a.operacion, a.A, a.B).tipo != QLatin1String("P"))
        return;
    ImprimeUno(QStringLiteral("Orden de Transferencia"), [&] { DibujaOrdenTransferencia(Registro); });
}
