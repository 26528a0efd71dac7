#include "reports/prnDeudoresyAcreedores.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "reports/PrnLiquidacionNP.h"
#include "platform/db/Query.h"
#include "reports/prnCerrados.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"

using namespace Listado;

namespace {

// What tells the two listings apart.
struct LadoEjercicio {
    const char* titulo;
    const std::vector<RegistroCerrado>* cerrados;
    bool gastos;                  // line texts with the area, budget by (GRUPO, SUBCONCEPTO)
    const char* tipoCuenta;       // SUBCONNP accounts of the listing's kind
    const char* excluida;         // left out of them: the other side's pending applications
    const char* restada;          // this side's pending applications, negated
};

const LadoEjercicio kDeudores{"DEUDORES DEL EJERCICIO", &CerradosIngresos, false, "D", "5550", "5540"};
const LadoEjercicio kAcreedores{"ACREEDORES DEL EJERCICIO", &CerradosGastos, true, "H", "5540", "5550"};

// A debtor account's balance runs DEBE + RECTIFICACIONES + CARGOS - ABONOS,
// a creditor account's HABER + RECTIFICACIONES + ABONOS - CARGOS.
Importe SaldoDeudor(const db::Query& q) { return q.asImporte(3) + q.asImporte(5) + q.asImporte(6) - q.asImporte(7); }
Importe SaldoAcreedor(const db::Query& q) { return q.asImporte(4) + q.asImporte(5) + q.asImporte(7) - q.asImporte(6); }

class Cuerpo {
public:
    explicit Cuerpo(const QString& titulo)
        : filas_(67, 4, 263, [titulo] { CabeceraDeudoresAcreedores(titulo); },
                 [this] { Cifra(194, 269, total_, 8, Normal, 171); })
    {
        filas_.Comienza();
    }

    // Taken before every element or row, printed or not.
    void Examina() { filas_.Salta(); }

    void Fila(const QString& anio, const QString& partida, const QString& nombre, const Importe& importe)
    {
        if (importe.redondeado(2).esCero())
            return;
        const int y = filas_.Siguiente();
        Texto(25, y, anio, 8, Normal, Centrado);
        Texto(47, y, partida, 8, Normal, Centrado);
        // The name stops short of the amount's column rule (x 170).
        TextoAjustado(61, y, 169, y + 4, nombre, 8);
        Cifra(194, y, importe, 8, Normal, 171);
        total_ += importe;
    }

    void Termina() const { filas_.Pie(); }

private:
    TFilasListado filas_;
    Importe total_;
};

void Imprime(const LadoEjercicio& lado)
{
    Cuerpo cuerpo(QString::fromLatin1(lado.titulo));

    for (const RegistroCerrado& r : *lado.cerrados) {
        cuerpo.Examina();
        const QString p = r.Partida;
        QString partida = SubCadena(p, 3, 3) + QLatin1Char('.') + SubCadena(p, 6, 2);
        if (lado.gastos)
            partida = SubCadena(p, 2, 1) + QLatin1Char('.') + partida;
        cuerpo.Fila(r.Anio, partida, r.NombrePartida, r.Pendiente());
    }

    {
        db::Query q(RutaDatos, lado.gastos
                                   ? QStringLiteral("SELECT GRUPO, SUBCONCEPTO, NOMBRE, RECONOCIDO, EJECUTADO "
                                                    "FROM PRESUPUESTOG ORDER BY GRUPO, SUBCONCEPTO")
                                   : QStringLiteral("SELECT '', SUBCONCEPTO, NOMBRE, RECONOCIDO, EJECUTADO "
                                                    "FROM PRESUPUESTOI ORDER BY SUBCONCEPTO"));
        q.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
        for (q.open(); !q.eof(); q.next()) {
            cuerpo.Examina();
            const QString partida =
                lado.gastos ? q.asString(0) + QLatin1Char('.') + q.asString(1) : q.asString(1);
            cuerpo.Fila(Ejercicio, partida, q.asString(2), q.asImporte(3) - q.asImporte(4));
        }
    }

    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE, TIPO, DEBE, HABER, RECTIFICACIONES, "
                                          "CARGOS, ABONOS FROM SUBCONNP ORDER BY CODIGO"));
    q.nameRowsBy("CODIGO", QStringLiteral("cuenta %1"));
    for (q.open(); !q.eof(); q.next()) {
        cuerpo.Examina();
        const QString codigo = q.asString(0);
        const bool deudora = !lado.gastos;
        if (q.asString(2) == QLatin1String(lado.tipoCuenta) && codigo != QLatin1String(lado.excluida))
            cuerpo.Fila(Ejercicio, codigo, q.asString(1), deudora ? SaldoDeudor(q) : SaldoAcreedor(q));
        if (codigo == QLatin1String(lado.restada)) {
            // Two rows of one account: the second may need the next page.
            cuerpo.Examina();
            cuerpo.Fila(Ejercicio, codigo, q.asString(1), -(deudora ? SaldoAcreedor(q) : SaldoDeudor(q)));
        }
    }
    cuerpo.Termina();
}

void EjecutaListado(const LadoEjercicio& lado, const QString& caption)
{
    TEjecucionListado listado{QString()};
    {
        // Freed before the preview shows, also when a step fails.
        const auto espera = MuestraEspera(QStringLiteral("Procesando"), QStringLiteral("Calculando datos..."));
        if (lado.gastos) {
            CalculaObligacionesCerradosPartida();
            RecalculaPresupuestoGastos(false);
        } else {
            CalculaDerechosCerradosPartida();
            RecalculaPresupuestoIngresos(false);
        }
        RecalculaSaldosNP();
    }
    listado.Comienza(caption, false);
    Imprime(lado);
    listado.Termina();
}

} // namespace

void CabeceraDeudoresAcreedores(const QString& Titulo)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, Titulo, 10, NegritaSubrayada, Centrado);
    Caja(15, 55, 195, 275);
    Linea(15, 65, 195, 65);
    Linea(15, 267, 195, 267);
    Linea(35, 55, 35, 267);
    Linea(60, 55, 60, 267);
    Linea(170, 55, 170, 275);
    Texto(25, 58, QStringLiteral("Ejercicio"), 10, Normal, Centrado);
    Texto(47, 58, QStringLiteral("Partida"), 10, Normal, Centrado);
    Texto(105, 58, QStringLiteral("Denominación"), 10, Normal, Centrado);
    Texto(182, 58, QStringLiteral("Importe"), 10, Normal, Centrado);
    Texto(169, 269, QStringLiteral("TOTAL"), 10, Normal, Derecha);
}

void ImprimeDeudores() { Imprime(kDeudores); }
void ImprimeAcreedores() { Imprime(kAcreedores); }

void ListadoDeudores() { EjecutaListado(kDeudores, QStringLiteral("Deudores del Ejercicio")); }
void ListadoAcreedores() { EjecutaListado(kAcreedores, QStringLiteral("Acreedores del Ejercicio")); }

namespace {

// "Listados" of the menu bar and the side bar's "Relación de Deudores" /
// "Relación de Acreedores" run the same handlers.
const bool comandos = [] {
    RegistraComando(QStringLiteral("Deudoresdelejercicio1Click"), [] { ListadoDeudores(); });
    RegistraComando(QStringLiteral("Acreedoresdelejercicio1Click"), [] { ListadoAcreedores(); });
    return true;
}();

} // namespace
