#pragma once
// One read of the journal that several totals share. The treasury
// information needs the treasury balances, the non-budgetary balances, the
// income refunds and the closed budgets: each is a sum over journal rows, so
// one pass over ASIENTOS.DB in the file's own order feeds them all. Each
// total takes from a row only the values its rules read, and reads them once:
// an amount that is no amount stops the pass (naming its entry) only where a
// rule of some total reads it.
#include "platform/db/Query.h"
#include "platform/values/Importe.h"

#include <QDate>
#include <QString>
#include <functional>

class ApunteDiario {
public:
    const QString& Operacion() const { return texto(cOperacion); }
    const QString& Partida() const { return texto(cPartida); }
    const QString& Partida2() const { return texto(cPartida2); }
    const QString& Tesoreria() const { return texto(cTesoreria); }
    const QString& Tercero() const { return texto(cTercero); }
    const QString& Ejercicio() const { return texto(cEjercicio); }
    const QString& NombrePartida() const { return texto(cNombrePartida); }
    const QString& Descripcion() const { return texto(cDescripcion); }
    Importe A() const { return importe(cImporteA); }
    Importe B() const { return importe(cImporteB); }
    Importe IVA() const { return importe(cImporteIva); }
    Importe SS() const { return importe(cImporteSs); }
    Importe IRPF() const { return importe(cImporteIrpf); }
    // FECHAA; invalid when the row has none (NULL or blank).
    QDate Fecha() const;
    long long Registro() const;

private:
    friend void RecorreDiario(const QString&, const QStringList&,
                              const std::function<void(const ApunteDiario&)>&);
    enum Columna : int {
        cOperacion, cPartida, cPartida2, cTesoreria, cTercero, cEjercicio, cNombrePartida,
        cDescripcion, cImporteA, cImporteB, cImporteIva, cImporteSs, cImporteIrpf, cFechaA, cRegistro,
        nColumnas
    };
    static constexpr int nTextos = cImporteA;
    static constexpr int nImportes = cFechaA - cImporteA;

    explicit ApunteDiario(const db::Query& q) : q_(q) {}
    void nuevaFila() { leidos_ = 0; }
    bool leido(int c) const { return leidos_ & (1u << c); }
    const QString& texto(int c) const;
    Importe importe(int c) const;

    const db::Query& q_;
    mutable unsigned leidos_ = 0;
    mutable QString textos_[nTextos];
    mutable Importe importes_[nImportes];
    mutable QDate fecha_;
    mutable long long registro_ = 0;
};

// Calls Cada for every journal row (ASIENTOS.DB of RutaDatos) whose
// OPERACION is one of Codigos (every row when Codigos is empty), in the
// file's order; the windows are kept painted on the way.
void RecorreDiario(const QString& Carpeta, const QStringList& Codigos,
                   const std::function<void(const ApunteDiario&)>& Cada);
