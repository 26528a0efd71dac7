#include "reports/prnEndeudamiento.h"

#include "core/Comandos.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"

#include <QHash>

TablaDeuda TotalesDeuda{};

namespace {

struct Movimientos {
    Importe altas, cancelaciones, intereses;
};

const QString kSelect = QStringLiteral(
    "SELECT REGISTRO, DEUDA, OPERACION, IMPORTEA, IMPORTEB FROM ASIENTOS "
    "WHERE OPERACION IN ('NPINDEU', 'NPPADEU', 'PCTEGRD', 'PCTEGPD')");

void Aplica(Movimientos& m, const QString& operacion, Importe a, Importe b)
{
    if (operacion == QLatin1String("NPINDEU")) {
        m.altas += a;
    } else if (operacion == QLatin1String("NPPADEU")) {
        m.cancelaciones += a;
    } else if (operacion == QLatin1String("PCTEGPD")) {
        m.cancelaciones += a;
        m.intereses += b;
    } else if (operacion == QLatin1String("PCTEGRD")) {
        m.cancelaciones -= a;
        m.intereses -= b;
    }
}

void Aplica(Movimientos& m, const db::Query& q)
{
    Aplica(m, q.asString(2), q.asImporte(3), q.asImporte(4));
}

} // namespace

void MovimientosDeuda(const QString& Codigo, Importe& Cancelaciones, Importe& Intereses, Importe& Altas)
{
    Cancelaciones = Intereses = Altas = Importe();
    Movimientos m;
    db::Query q(RutaDatos, kSelect + QStringLiteral(" AND DEUDA = ? ORDER BY FECHAA"));
    q.addBind(Codigo);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    for (q.open(); !q.eof(); q.next())
        Aplica(m, q);
    Cancelaciones = m.cancelaciones;
    Intereses = m.intereses;
    Altas = m.altas;
}

void RecalculaDeuda()
{
    db::Transaction t(RutaDatos, {QStringLiteral("DEUDA.DB")});
    QHash<QString, Movimientos> porDeuda;
    {
        db::Query q(RutaDatos, kSelect + QStringLiteral(" AND DEUDA <> ''"));
        q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            Aplica(porDeuda[q.asString(1)], q);
            if (++n % 256 == 0)
                Ui().procesaEventos();
        }
    }
    QStringList codigos;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO FROM DEUDA ORDER BY CODIGO"));
        for (q.open(); !q.eof(); q.next())
            codigos << q.asString(0);
    }
    db::Query u(RutaDatos, QStringLiteral(
                               "UPDATE DEUDA SET INTERESES = ?, ALTAS = ?, CANCELACIONES = ? WHERE CODIGO = ?"));
    for (const QString& codigo : codigos) {
        const Movimientos m = porDeuda.value(codigo);
        u.clearBindings();
        u.addBind(TextoCifra(m.intereses));
        u.addBind(TextoCifra(m.altas));
        u.addBind(TextoCifra(m.cancelaciones));
        u.addBind(codigo);
        u.exec();
    }
    t.commit();
}

void CalculaEndeudamiento()
{
    RecalculaDeuda();
    TablaDeuda tabla{};
    const int anio = Ejercicio.toInt();
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT CODIGO, MODALIDAD, FECHAINICIO, CAPITALTOTAL, SALDOINICIO, ALTAS, "
                               "CANCELACIONES, INTERESES FROM DEUDA ORDER BY CODIGO"));
    q.nameRowsBy("CODIGO", QStringLiteral("deuda %1"));
    for (q.open(); !q.eof(); q.next()) {
        const QString modalidad = q.asString(1).trimmed();
        int m = 3;
        if (modalidad.size() == 1 && modalidad.at(0) >= QLatin1Char('0') && modalidad.at(0) <= QLatin1Char('3'))
            m = modalidad.at(0).digitValue();
        const Importe saldo = q.asImporte(4);
        const QDate inicio = q.asDate(2);
        tabla[m][0] += saldo;
        // A debt taken up this year with nothing pending at 1 January counts
        // its whole capital as new debt.
        if (saldo.redondeado(2).esCero() && inicio.isValid() && inicio.year() == anio)
            tabla[m][1] += q.asImporte(3);
        else
            tabla[m][1] += q.asImporte(5);
        tabla[m][2] += q.asImporte(6);
        tabla[m][4] += q.asImporte(7);
    }
    for (auto& fila : tabla)
        fila[3] = fila[0] + fila[1] - fila[2];
    TotalesDeuda = tabla;
}

// ---- Printout --------------------------------------------------------------

namespace {

using namespace Listado;

// A column heading: its lines one under another from y, centred on x.
void Encabezado(int x, int y, std::initializer_list<const char*> lineas)
{
    for (const char* l : lineas) {
        Texto(x, y, QString::fromUtf8(l), 10, Normal, Centrado);
        y += 4;
    }
}

void MarcoEndeudamiento()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(25, 40, QStringLiteral("4. INFORMACION SOBRE ENDEUDAMIENTO"), 14, NegritaSubrayada);
    Caja(25, 60, 275, 140);
    Linea(25, 78, 275, 78);
    Linea(25, 132, 275, 132);
    for (int x : {100, 135, 170, 205, 240})
        Linea(x, 60, x, 140);
    Texto(62, 67, QStringLiteral("TIPO DE ENDEUDAMIENTO"), 10, Normal, Centrado);
    Encabezado(117, 62, {"SALDO PENDIENTE", "DE CANCELAR A 1", "DE ENERO", "(1)"});
    Encabezado(152, 66, {"ALTAS DEL", "EJERCICIO", "(2)"});
    Encabezado(187, 66, {"CANCELACIONES", "DEL EJERCICIO", "(3)"});
    Encabezado(222, 62, {"SALDO PENDIENTE", "DE CANCELAR A 31", "DE DICIEMBRE", "(4) = (1)+(2)-(3)"});
    Encabezado(257, 62, {"INTERESES", "IMPUTADOS A", "PRESUPUESTO"});
    const char* tipos[] = {"Préstamos y créditos....", "Operaciones de Tesorería...", "Fianzas y depositos...",
                           "Otros pasivos...."};
    for (int m = 0; m < 4; ++m)
        Texto(28, 88 + 11 * m, QString::fromUtf8(tipos[m]), 10);
    Texto(98, 134, QStringLiteral("TOTAL...."), 10, Normal, Derecha);
}

} // namespace

void ListadoEndeudamiento(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    CalculaEndeudamiento();
    listado.Comienza(QStringLiteral("Información Sobre Endeudamiento"), true);
    MarcoEndeudamiento();
    std::array<Importe, 5> total{};
    for (int m = 0; m < 4; ++m)
        for (int c = 0; c < 5; ++c) {
            Cifra(134 + 35 * c, 88 + 11 * m, TotalesDeuda[m][c], 10);
            total[c] += TotalesDeuda[m][c];
        }
    for (int c = 0; c < 5; ++c)
        Cifra(134 + 35 * c, 134, total[c], 10);
    listado.Termina();
}

namespace {

// "Liquidación" and "Cuenta" (under another handler name, aliased by the
// main menu) print the same section.
const bool comandos = [] {
    RegistraComando(QStringLiteral("InformacinsobreEndeudamiento1Click"), [] { ListadoEndeudamiento(true); });
    return true;
}();

} // namespace
