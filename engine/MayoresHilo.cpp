// The thread pipeline of the ledgers' fills: rows read on a thread of their
// own, handed in batches to the thread that writes and draws them.

#include "engine/MayoresComun.h"

#include "platform/db/ReadAhead.h"

#include <utility>

namespace {

constexpr size_t kLote = 256;   // rows handed from thread to thread at a time

} // namespace

namespace mayores {

const MovimientoMayor& TextosPorLote::operator()(const MovimientoMayor& m)
{
    if (++n_ > kLote) {
        n_ = 1;
        textos_ = {};
    }
    c_ = m;
    propio(0, c_.partida);
    propio(1, c_.grupo);
    propio(2, c_.subconcepto);
    propio(3, c_.tercero);
    propio(4, c_.ejercicio);
    propio(5, c_.tipo);
    return c_;
}

void TextosPorLote::propio(size_t k, QString& t)
{
    if (t.isEmpty())
        return;
    Texto& p = textos_[k];
    if (t.constData() != p.fuente.constData() || t.size() != p.fuente.size()) {
        p.fuente = t;
        p.copia = QString(t.constData(), t.size());
    }
    t = p.copia;
}

void PorHilo(std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& usa,
             const std::function<void()>& mientras)
{
    db::ReadAhead<MovimientoMayor> filas(
        [lee = std::move(lee)](const RecibeMovimiento& pon) {
            TextosPorLote propios;
            lee([&](const MovimientoMayor& m) { pon(propios(m)); });
        },
        kLote);
    if (mientras)
        mientras();
    while (const MovimientoMayor* m = filas.next())
        usa(*m);
}

void Entrega(RellenoMayor& r, std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& recibe)
{
    PorHilo(std::move(lee), [&](const MovimientoMayor& m) {
        r.Agrega(m);
        if (recibe)
            recibe(m);
    });
}

} // namespace mayores
