#include "engine/Cerrados.h"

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
    int k = 0;
    for (const char* c : {l.apertura, l.realizado, l.rectificacion, l.baja}) {
        codigos_ << QString::fromLatin1(c);
        claves_[k++] = ClaveOperacion(c);
    }
}

quint8 SumaCerrados::Clase(quint64 Codigo) const
{
    for (quint8 k = 0; k < 4; ++k)
        if (Codigo == claves_[k])
            return k + 1;
    return 0;
}

void SumaCerrados::Suma(const ApunteDiario& a)
{
    if (const quint8 c = Clase(a.Codigo()))
        Suma(a, c);
}

void SumaCerrados::Suma(const ApunteDiario& a, quint8 Clase)
{
    const LadoCerrados& lado = Lado(gastos_);
    const bool apertura = Clase == 1;
    const bool realizado = Clase == 2;
    const bool rectificacion = Clase == 3;
    // Keys in the byte order of their stored texts, as the journal sorts them.
    // (Years and lines fit the strings' own buffers: no allocation per row.)
    std::pair<std::string, std::string> clave{VistaUtf8(a.EjercicioUtf8()),
                                              porPartida_ ? VistaUtf8(a.PartidaUtf8()) : std::string_view()};
    auto it = filas_.find(clave);
    if (it == filas_.end()) {
        Fila f;
        f.r.Anio = a.Ejercicio();
        f.r.Partida = porPartida_ ? a.Partida() : QString();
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
