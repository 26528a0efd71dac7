#include "engine/prnCerrados.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"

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

const LadoCerrados& Lado(bool gastos) { return gastos ? kGastos : kIngresos; }

} // namespace

SumaCerrados::SumaCerrados(bool Gastos, bool PorPartida) : gastos_(Gastos), porPartida_(PorPartida)
{
    const LadoCerrados& l = Lado(gastos_);
    for (const char* c : {l.apertura, l.realizado, l.rectificacion, l.baja})
        codigos_ << QString::fromLatin1(c);
}

void SumaCerrados::Suma(const ApunteDiario& a)
{
    const LadoCerrados& lado = Lado(gastos_);
    const QString& op = a.Operacion();
    // Every code of both sides starts "PCDO".
    if (op.size() < 4 || op.at(2) != QLatin1Char('D') || op.at(3) != QLatin1Char('O'))
        return;
    const bool apertura = op == QLatin1String(lado.apertura);
    const bool realizado = !apertura && op == QLatin1String(lado.realizado);
    const bool rectificacion = !apertura && !realizado && op == QLatin1String(lado.rectificacion);
    if (!apertura && !realizado && !rectificacion && op != QLatin1String(lado.baja))
        return;
    const QString& ej = a.Ejercicio();
    const QString pa = porPartida_ ? a.Partida() : QString();
    // Keys in the byte order of their stored texts, as the journal sorts them.
    // (Years and lines fit the strings' own buffers: no allocation per row.)
    std::pair<std::string, std::string> clave{ej.toStdString(), pa.toStdString()};
    auto it = filas_.find(clave);
    if (it == filas_.end()) {
        Fila f;
        f.r.Anio = ej;
        f.r.Partida = pa;
        it = filas_.emplace(std::move(clave), std::move(f)).first;
    }
    Fila& f = it->second;
    RegistroCerrado& r = f.r;
    const Importe importe = a.A();
    if (apertura) {
        r.PendienteInicial += importe;
        // The texts of the row's last opening entry.
        if (porPartida_ && (!f.conTextos || a.Registro() > f.registroTextos)) {
            r.NombrePartida = a.NombrePartida();
            r.Tercero = a.Tercero();
            r.Descripcion = a.Descripcion();
            f.registroTextos = a.Registro();
            f.conTextos = true;
        }
    } else if (rectificacion) {
        r.Rectificaciones += importe;
    } else if (!realizado) {
        r.Rectificaciones -= importe;
    } else {
        r.Realizado += lado.conRetenciones ? importe + a.IRPF() + a.SS() - a.IVA() : importe - a.IVA();
    }
}

void SumaCerrados::Termina()
{
    std::vector<RegistroCerrado> filas;
    filas.reserve(filas_.size());
    for (auto& [clave, f] : filas_)
        filas.push_back(std::move(f.r));
    filas_.clear();
    (gastos_ ? CerradosGastos : CerradosIngresos) = std::move(filas);
}

namespace {

// One pass over the side's entries through their index; a read that fails
// half-way leaves the array as it was.
void Llena(bool gastos, bool porPartida)
{
    SumaCerrados s(gastos, porPartida);
    RecorreDiario(RutaDatos, s.Codigos(), [&](const ApunteDiario& a) { s.Suma(a); });
    s.Termina();
}

} // namespace

void CalculaObligacionesCerrados() { Llena(true, false); }
void CalculaDerechosCerrados() { Llena(false, false); }
void CalculaObligacionesCerradosPartida() { Llena(true, true); }
void CalculaDerechosCerradosPartida() { Llena(false, true); }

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
