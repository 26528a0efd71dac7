#pragma once
// Small Paradox tables written with pxlib itself, for the tests of what reads
// the tables of older backups. Texts are written in Windows-1252.
#include "platform/db/Value.h"
#include "platform/values/Win1252.h"
#include <QFile>
#include <QString>
#include <cstring>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}
#include <vector>

namespace testutil {

struct CampoPx {
    const char* nombre;
    char tipo;       // pxfAlpha, pxfDate, pxfShort, pxfLong, pxfNumber, pxfCurrency, pxfAutoInc ...
    int longitud;    // bytes; 0 takes the type's own size
    int decimales = 0;
};

inline int longitudPx(const CampoPx& c)
{
    if (c.longitud > 0)
        return c.longitud;
    switch (c.tipo) {
    case pxfShort: return 2;
    case pxfLogical: return 1;
    case pxfNumber: case pxfCurrency: case pxfTimestamp: return 8;
    default: return 4;   // date, long, autoinc, time
    }
}

// Writes `filas` (one db::Value per field: Text, Integer, Real, Date or Null)
// into a new Paradox table at `ruta`. Returns false when pxlib refuses.
inline bool escribeParadox(const QString& ruta, const std::vector<CampoPx>& campos,
                           const std::vector<std::vector<db::Value>>& filas, int codePage = 1252)
{
    static const bool arrancado = (PX_boot(), true);
    (void)arrancado;
    pxdoc_t* doc = PX_new();
    if (!doc)
        return false;
    const int n = int(campos.size());
    auto* defs = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(n), "campos"));
    int tam = 0;
    for (int i = 0; i < n; ++i) {
        defs[i].px_fname = PX_strdup(doc, campos[size_t(i)].nombre);
        defs[i].px_ftype = campos[size_t(i)].tipo;
        defs[i].px_flen = longitudPx(campos[size_t(i)]);
        defs[i].px_fdc = campos[size_t(i)].decimales;
        tam += defs[i].px_flen;
    }
    QFile::remove(ruta);
    if (PX_create_file(doc, defs, n, QFile::encodeName(ruta).constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    PX_set_value(doc, "codepage", float(codePage));
    std::vector<char> rec(static_cast<size_t>(tam));
    for (const auto& fila : filas) {
        std::memset(rec.data(), 0, rec.size());
        int off = 0;
        for (int i = 0; i < n; ++i) {
            char* p = rec.data() + off;
            const int len = longitudPx(campos[size_t(i)]);
            off += len;
            const db::Value& v = fila[size_t(i)];
            if (v.isNull())
                continue;
            switch (campos[size_t(i)].tipo) {
            case pxfAlpha: {
                QByteArray b = Win1252::codifica(v.text()).left(len);
                PX_put_data_alpha(doc, p, len, b.data());
                break;
            }
            case pxfDate:
                PX_put_data_long(doc, p, len, int(v.date().toJulianDay() - 1721425));
                break;
            case pxfShort:
                PX_put_data_short(doc, p, len, short(v.integer()));
                break;
            case pxfLong: case pxfAutoInc:
                PX_put_data_long(doc, p, len, int(v.integer()));
                break;
            case pxfNumber: case pxfCurrency:
                PX_put_data_double(doc, p, len, v.kind() == db::Value::Kind::Real ? v.real() : double(v.integer()));
                break;
            case pxfTimestamp:   // a Real is taken as milliseconds since day 0
                PX_put_data_double(doc, p, len, v.kind() == db::Value::Kind::Real
                                                    ? v.real()
                                                    : double(v.date().toJulianDay() - 1721425) * 86400000.0);
                break;
            case pxfLogical:
                PX_put_data_byte(doc, p, len, char(v.integer() ? 1 : 0));
                break;
            default:
                break;
            }
        }
        if (PX_put_record(doc, rec.data()) < 0) {
            PX_close(doc);
            PX_delete(doc);
            return false;
        }
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}

} // namespace testutil
