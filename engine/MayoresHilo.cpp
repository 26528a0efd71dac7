// The thread pipeline of the ledgers' fills: rows read on a thread of their
// own, handed in batches to the threads that write and draw them.

#include "engine/MayoresComun.h"

#include "platform/db/ReadAhead.h"

#include <utility>

namespace mayores {

void Loteador::operator()(const MovimientoMayor& m)
{
    if (lote_.empty()) {
        lote_.reserve(kFilasPorLote);
        // A copy kept from the batch before would still be shared with the threads that hold that
        // batch.
        textos_ = {};
    }
    lote_.push_back(m);
    MovimientoMayor& c = lote_.back();
    propio(0, c.partida);
    propio(1, c.grupo);
    propio(2, c.subconcepto);
    propio(3, c.tercero);
    propio(4, c.ejercicio);
    propio(5, c.tipo);
    if (lote_.size() >= kFilasPorLote)
        Suelta();
}

void Loteador::Suelta()
{
    if (lote_.empty())
        return;
    // The exchange leaves lote_ empty, which is what makes the next row reserve space and reset
    // textos_.
    const Lote l = std::make_shared<const std::vector<MovimientoMayor>>(std::exchange(lote_, {}));
    if (tambien_)
        tambien_(l);
    emite_(l);
}

void Loteador::propio(size_t k, QString& t)
{
    if (t.isEmpty())
        return;
    Texto& p = textos_[k];
    // Storage address and length are compared, not characters: an equal text held elsewhere just
    // costs one more copy.
    if (t.constData() != p.fuente.constData() || t.size() != p.fuente.size()) {
        p.fuente = t;
        // Built from pointer and length to force new storage; assigning t would only share the old
        // one.
        p.copia = QString(t.constData(), t.size());
    }
    t = p.copia;
}

void PorLotes(std::function<void(Loteador&)> lee, const std::function<void(const Lote&)>& usa,
              const std::function<void()>& mientras)
{
    db::ReadAhead<Lote> lotes(
        [lee = std::move(lee)](const std::function<void(const Lote&)>& pon) {
            Loteador l(pon);
            lee(l);
            // Hands on the last, partly filled batch: 600 rows go out as 256, 256 and 88, while
            // after exactly 512 this call does nothing.
            l.Suelta();
        },
        1, kLotesEnCamino);
    if (mientras)
        mientras();
    while (const Lote* l = lotes.next())
        usa(*l);
}

void PorHilo(std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& usa,
             const std::function<void()>& mientras)
{
    // Each row is copied into the batch during the call, so lee may reuse its row object for the
    // next.
    PorLotes([lee = std::move(lee)](Loteador& l) { lee([&](const MovimientoMayor& m) { l(m); }); },
             [&](const Lote& l) {
                 for (const MovimientoMayor& m : *l)
                     usa(m);
             },
             mientras);
}

void Entrega(RellenoMayor& r, std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& recibe)
{
    PorLotes([lee = std::move(lee)](Loteador& l) { lee([&](const MovimientoMayor& m) { l(m); }); },
             [&](const Lote& l) {
                 // The whole batch goes to r before recibe sees its first row; with an empty
                 // recibe the table is still filled.
                 r.AgregaLote(l);
                 if (recibe)
                     for (const MovimientoMayor& m : *l)
                         recibe(m);
             });
}

} // namespace mayores
