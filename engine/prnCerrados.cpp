#include "engine/prnCerrados.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"

std::vector<RegistroCerrado> CerradosGastos;
std::vector<RegistroCerrado> CerradosIngresos;

namespace {

// The four codes of a side and how its payment or collection counts.
struct LadoCerrados {
    const char* apertura;
    const char* realizado;
    const char* rectificacion;
    const char* baja;
    bool conRetenciones;   // payments count A + IRPF + SS - IVA; collections A - IVA
};

const LadoCerrados kGastos{"PCDOGAP", "PCDOGPO", "PCDOGRS", "PCDOGBO", true};
const LadoCerrados kIngresos{"PCDOIAP", "PCDOIRD", "PCDOIRS", "PCDOIBD", false};

// One pass over the side's entries in (year[, line], entry) order: rows of
// one key are consecutive, so each key is a new element when it changes.
void Llena(const LadoCerrados& lado, bool porPartida, std::vector<RegistroCerrado>& destino)
{
    std::vector<RegistroCerrado> filas;
    db::Query q(RutaDatos,
                QStringLiteral("SELECT REGISTRO, OPERACION, EJERCICIO, PARTIDA, IMPORTEA, IMPORTEIVA, "
                               "IMPORTESS, IMPORTEIRPF, NOMBREPARTIDA, TERCERO, DESCRIPCION "
                               "FROM ASIENTOS WHERE OPERACION IN (?, ?, ?, ?) ORDER BY EJERCICIO, ")
                    + (porPartida ? QStringLiteral("PARTIDA, REGISTRO") : QStringLiteral("REGISTRO")));
    for (const char* c : {lado.apertura, lado.realizado, lado.rectificacion, lado.baja})
        q.addBind(QString::fromLatin1(c));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    QString anio, partida;
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        const QString ej = q.asString(2);
        const QString pa = porPartida ? q.asString(3) : QString();
        if (filas.empty() || ej != anio || pa != partida) {
            anio = ej;
            partida = pa;
            RegistroCerrado r;
            r.Anio = ej;
            r.Partida = pa;
            filas.push_back(std::move(r));
        }
        RegistroCerrado& r = filas.back();
        const QString op = q.asString(1);
        const Importe a = q.asImporte(4);
        if (op == QLatin1String(lado.apertura)) {
            r.PendienteInicial += a;
            if (porPartida) {
                r.NombrePartida = q.asString(8);
                r.Tercero = q.asString(9);
                r.Descripcion = q.asString(10);
            }
        } else if (op == QLatin1String(lado.rectificacion)) {
            r.Rectificaciones += a;
        } else if (op == QLatin1String(lado.baja)) {
            r.Rectificaciones -= a;
        } else {
            r.Realizado += lado.conRetenciones ? a + q.asImporte(7) + q.asImporte(6) - q.asImporte(5)
                                               : a - q.asImporte(5);
        }
        if (++n % 256 == 0)
            Ui().procesaEventos();
    }
    // A read that failed half-way leaves the array as it was.
    destino = std::move(filas);
}

} // namespace

void CalculaObligacionesCerrados() { Llena(kGastos, false, CerradosGastos); }
void CalculaDerechosCerrados() { Llena(kIngresos, false, CerradosIngresos); }
void CalculaObligacionesCerradosPartida() { Llena(kGastos, true, CerradosGastos); }
void CalculaDerechosCerradosPartida() { Llena(kIngresos, true, CerradosIngresos); }

void TotalesCerrados(Importe& CobrosCerrados, Importe& PagosCerrados)
{
    CobrosCerrados = PagosCerrados = Importe();
    CalculaObligacionesCerrados();
    CalculaDerechosCerrados();
    for (const RegistroCerrado& r : CerradosIngresos)
        CobrosCerrados += r.Realizado;
    for (const RegistroCerrado& r : CerradosGastos)
        PagosCerrados += r.Realizado;
}
