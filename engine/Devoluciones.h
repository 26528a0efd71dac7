#pragma once
// The refunds of income of the year, per income budget line, from the
// refund entries of ASIENTOS.DB (RutaDatos): pending at 1 January,
// rectifications and write-offs, recognised and paid in the year. Amounts
// are added with the sign they have in the journal, but a cancellation of
// a refund of the year (PCTEIDA, always positive) is subtracted.
#include "engine/aLibros.h"
#include "platform/values/Importe.h"

#include <QStringList>
#include <map>
#include <string>
#include <vector>

class ApunteDiario;

struct RegistroDevolucion {
    TextoFijo<7> Partida;          // income line key as in PARTIDA ("I " + CCC + SS)
    TextoFijo<1> Capitulo;         // third character of Partida
    TextoFijo<60> Denominacion;    // the line's NOMBRE, else the name of its opening entry
    Importe PendienteInicial;      // "PCDOIDA"
    Importe Rectificaciones;       // "PCDOIDS", "PCDOIDB", minus "PCTEIDA"
    Importe Reconocidas;           // "PCTEIDR", "PCTEIDV"
    Importe Pagadas;               // "PCDOIDE", "PCTEIDV" (IMPORTEA), "PCTEIDP" (IMPORTEB)

    Importe Total() const { return PendienteInicial + Rectificaciones + Reconocidas; }
    // Still to be paid at 31 December.
    Importe Pendiente() const { return Total() - Pagadas; }
    // The one row the array holds when the journal has no refund at all.
    bool Vacio() const
    {
        return Partida.isEmpty() && PendienteInicial.esCero() && Rectificaciones.esCero() &&
               Reconocidas.esCero() && Pagadas.esCero();
    }
};

// One row per distinct PARTIDA of the refund entries, in key order; exactly
// one empty row (four zeros) when there are none. Each fill replaces the
// last; a read that fails keeps the previous fill.
extern std::vector<RegistroDevolucion> DevolucionesIngresos;

void CalculaDevolucionesIngresos();

// The fill of CalculaDevolucionesIngresos in its steps, for a pass over the
// journal that feeds other totals too: every row summed (rows of other codes
// add nothing), then the array replaced.
class AcumulaDevoluciones {
public:
    static const QStringList& Codigos();
    void Suma(const ApunteDiario& Apunte);
    // The same in a pass that routes each row by its code (RepartoPorCodigo):
    // what a code is to the refunds (0 nothing), and a row of a class not 0.
    static quint8 Clase(quint64 Codigo);
    void Suma(const ApunteDiario& Apunte, quint8 Clase);
    void Termina();

private:
    struct Linea {
        RegistroDevolucion r;
        long long registroNombre = 0;
        bool conNombre = false;
    };
    // By PARTIDA as stored, in its byte order.
    std::map<std::string, Linea, std::less<>> lineas_;
};
// Refunds paid in the year: CalculaDevolucionesIngresos, then the sum of
// Pagadas.
Importe TotalDevolucionesIngresos();
