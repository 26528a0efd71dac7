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

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// An operation code as a number, for a switch over the codes a total counts:
// its seven bytes as stored. Every code has seven characters; any other text
// is 0, which no code is.
constexpr quint64 ClaveOperacion(std::string_view Codigo)
{
    if (Codigo.size() != 7)
        return 0;
    quint64 k = 0;
    for (size_t i = 0; i < 7; ++i)
        k |= quint64(static_cast<unsigned char>(Codigo[i])) << (8 * i);
    return k;
}
inline std::string_view VistaUtf8(QByteArrayView Texto) { return {Texto.data(), size_t(Texto.size())}; }
inline quint64 ClaveOperacionUtf8(QByteArrayView Codigo) { return ClaveOperacion(VistaUtf8(Codigo)); }
// The same of a code held as text.
quint64 ClaveOperacionTexto(const QString& Codigo);

// Keys kept as the journal stores them (UTF-8), found from a row's views
// without a copy.
struct HashUtf8 {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
template <class V>
using PorClaveUtf8 = std::unordered_map<std::string, V, HashUtf8, std::equal_to<>>;

class ApunteDiario {
public:
    // OPERACION as a key, read once per row: the whole code, and its first
    // seven characters (for the totals that compare only those).
    quint64 Codigo() const { return codigo_; }
    quint64 Codigo7() const { return codigo7_; }
    // The stored texts as UTF-8, not copied: valid while the row is.
    QByteArrayView PartidaUtf8() const { return utf8(cPartida); }
    QByteArrayView Partida2Utf8() const { return utf8(cPartida2); }
    QByteArrayView TesoreriaUtf8() const { return utf8(cTesoreria); }
    QByteArrayView TerceroUtf8() const { return utf8(cTercero); }
    QByteArrayView EjercicioUtf8() const { return utf8(cEjercicio); }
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
    void nuevaFila();
    bool leido(int c) const { return leidos_ & (1u << c); }
    const QString& texto(int c) const;
    QByteArrayView utf8(int c) const;
    Importe importe(int c) const;

    const db::Query& q_;
    quint64 codigo_ = 0, codigo7_ = 0;
    mutable unsigned leidos_ = 0;
    mutable unsigned leidosUtf8_ = 0;
    mutable QByteArrayView vistas_[nTextos];
    mutable QString textos_[nTextos];
    mutable Importe importes_[nImportes];
    mutable QDate fecha_;
    mutable long long registro_ = 0;
};

// Routes the rows of one pass to the totals that count their code. What
// each total does with a code (its class, 0 for nothing) depends on the code
// alone: the classes of a code are asked once and kept by code, so a row
// costs one look-up however many totals share the pass.
template <size_t N>
class RepartoPorCodigo {
public:
    using Clases = std::array<quint8, N>;
    // Clasifica(Codigo, Codigo7) gives the N classes of a code.
    explicit RepartoPorCodigo(std::function<Clases(quint64, quint64)> Clasifica)
        : clasifica_(std::move(Clasifica))
    {
    }

    const Clases& De(const ApunteDiario& a)
    {
        // The whole code, or its first seven characters when it has more (the
        // top bit, never set in a seven-byte key, tells them apart).
        const quint64 clave = a.Codigo() ? a.Codigo() : a.Codigo7() | (quint64(1) << 63);
        Entrada& e = tabla_[size_t((clave * 0x9E3779B97F4A7C15ull) >> 56)];
        if (!e.lleno || e.clave != clave)
            e = {clave, true, clasifica_(a.Codigo(), a.Codigo7())};
        return e.clases;
    }

private:
    struct Entrada {
        quint64 clave = 0;
        bool lleno = false;
        Clases clases{};
    };
    std::function<Clases(quint64, quint64)> clasifica_;
    std::array<Entrada, 256> tabla_{};
};

// Calls Cada for every journal row (ASIENTOS.DB of RutaDatos) whose
// OPERACION is one of Codigos (every row when Codigos is empty), in the
// file's order; the windows are kept painted on the way.
void RecorreDiario(const QString& Carpeta, const QStringList& Codigos,
                   const std::function<void(const ApunteDiario&)>& Cada);
