#pragma once
// What is still owed per third party and budget line. The current-budget
// lists are also what the opening of the next year carries as closed-budget
// opening entries, so their meaning is shared with it.
#include "engine/aLibros.h"
#include "platform/values/Importe.h"

#include <QStringList>
#include <memory>
#include <vector>

struct RegistroTercero {
    TextoFijo<10> Tercero;          // TERCERO of the journal; may be empty
    TextoFijo<100> Nombre;          // NOMBRE in TERCEROS.DB; empty when not there
    ::Importe Importe;              // pending: owed to it (creditors) or by it (debtors)
    TextoFijo<7> Partida;           // ClavePartida
    TextoFijo<100> NombrePartida;
    TextoFijo<4> Anio;              // year of the budget the amount belongs to
};
using TRtercero = std::vector<RegistroTercero>;

// Current-budget creditors (obligations recognised, not yet paid or
// cancelled) and debtors (rights recognised, not yet collected or
// cancelled), replacing what Lista held. The list has one entry per journal
// row read: first the (third party, line) pairs in the order each first
// appears (third party's name, then line), then blank entries. Every entry
// has Anio = Ejercicio. Readers skip the entries whose amount is 0,00.
//
// Each row counts at the amount the budget totals give it, brought to cents
// once: a recognition at IMPORTEA, a payment at IMPORTEB - IMPORTEIVA +
// IMPORTESS + IMPORTEIRPF, a collection at IMPORTEB - IMPORTEIVA, a
// cancellation at IMPORTEA. So a line's entries add up to its RECONOCIDO -
// EJECUTADO.
void CalculaAcreedoresTerceros(TRtercero& Lista);
void CalculaDeudoresTerceros(TRtercero& Lista);

class ApunteDiario;

// Those lists in their steps, for a pass over the journal that feeds other
// totals too: the rows summed in any order (rows of other codes add
// nothing), then the list made in the order above.
class SumaPendientesTerceros {
public:
    explicit SumaPendientesTerceros(bool Acreedores);
    ~SumaPendientesTerceros();
    // The side's three operation codes.
    const QStringList& Codigos() const;
    void Suma(const ApunteDiario& Apunte);
    void Termina(TRtercero& Lista);

private:
    struct Filas;
    bool acreedores_;
    std::unique_ptr<Filas> p_;
};

// Closed-budget creditors and debtors: one entry per (third party, line,
// closed year) of the opening entries (PCDOGAP / PCDOIAP), in that order,
// with the amount opened plus rectifications, less write-offs and less what
// was paid (A + SS + IRPF - IVA) or collected (A - IVA), amounts as read.
// Names come from the last opening read; movements with no opening entry of
// their key change nothing.
void CalculaAcreedoresCerradosTerceros(TRtercero& Lista);
void CalculaDeudoresCerradosTerceros(TRtercero& Lista);
