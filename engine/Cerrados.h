#pragma once
// Unit Cerrados: the balances of closed budgets carried into the open
// year. Obligations (expense side) and rights (income side) opened from
// earlier years, with their rectifications, write-offs and the payments or
// collections of this year, gathered from ASIENTOS.DB of RutaDatos.
//
// The gatherers fill the two shared arrays; each fill replaces the last, so
// a reader runs the fill it wants and reads the array straight after.
#include "engine/aLibros.h"
#include "platform/values/Importe.h"

#include <QStringList>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ApunteDiario;

struct RegistroCerrado {
    TextoFijo<4> Anio;             // EJERCICIO: the closed year
    TextoFijo<7> Partida;          // per-line fill only
    TextoFijo<60> NombrePartida;   // per-line fill only, from the opening entry
    TextoFijo<10> Tercero;         // per-line fill only, from the opening entry
    TextoFijo<60> Descripcion;     // per-line fill only, from the opening entry
    Importe PendienteInicial;      // pending at 1 January (the opening entries)
    Importe Rectificaciones;       // rectifications minus write-offs
    Importe Realizado;             // payments or collections of the year

    Importe Total() const { return PendienteInicial + Rectificaciones; }
    // Still pending at 31 December.
    Importe Pendiente() const { return PendienteInicial + Rectificaciones - Realizado; }
};

extern std::vector<RegistroCerrado> CerradosGastos;
extern std::vector<RegistroCerrado> CerradosIngresos;

// One row per closed year, in year order.
void CalculaObligacionesCerrados();
void CalculaDerechosCerrados();
// One row per closed year and budget line, in (year, line) order; the
// texts come from the last opening entry of the row (blank when none).
void CalculaObligacionesCerradosPartida();
void CalculaDerechosCerradosPartida();

// A fill in its steps, for a pass over the journal that feeds other totals
// too: every row summed (rows of other codes add nothing), then the side's
// array replaced.
class SumaCerrados {
public:
    SumaCerrados(bool Gastos, bool PorPartida);
    // The four operation codes of the side.
    const QStringList& Codigos() const { return codigos_; }
    void Suma(const ApunteDiario& Apunte);
    // The same in a pass that routes each row by its code (RepartoPorCodigo):
    // what a code is to the side (0 nothing), and a row of a class not 0.
    quint8 Clase(quint64 Codigo) const;
    void Suma(const ApunteDiario& Apunte, quint8 Clase);
    void Termina();

private:
    struct Fila {
        RegistroCerrado r;
        long long registroTextos = 0;
        bool conTextos = false;
    };
    bool gastos_, porPartida_;
    QStringList codigos_;
    quint64 claves_[4];   // apertura, realizado, rectificación, baja
    std::map<std::pair<std::string, std::string>, Fila> filas_;
};

// Collections and payments of closed budgets made in the year. Leaves the
// by-year fill in both arrays.
void TotalesCerrados(Importe& CobrosCerrados, Importe& PagosCerrados);
