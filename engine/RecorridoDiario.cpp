/*
 * Walks the journal once and hands each row to a callback through a single reused ApunteDiario.
 * That object reads a column from the query only when asked and remembers it in bit masks, which
 * nuevaFila clears after each advance. A callback must therefore take what it needs before
 * returning, since the next row replaces it.
 */
#include "engine/RecorridoDiario.h"

#include "engine/Ui.h"

const QString& ApunteDiario::texto(int c) const
{
    if (!leido(c)) {
        textos_[c] = q_.asString(c);
        leidos_ |= 1u << c;
    }
    return textos_[c];
}

quint64 ClaveOperacionTexto(const QString& Codigo)
{
    if (Codigo.size() != 7)
        return 0;
    char b[7];
    for (int i = 0; i < 7; ++i) {
        // Every code is ASCII: another character makes no code.
        if (Codigo.at(i).unicode() >= 0x80)
            return 0;
        b[i] = char(Codigo.at(i).unicode());
    }
    return ClaveOperacion(std::string_view(b, 7));
}

QByteArrayView ApunteDiario::utf8(int c) const
{
    if (!(leidosUtf8_ & (1u << c))) {
        vistas_[c] = q_.asUtf8(c);
        leidosUtf8_ |= 1u << c;
    }
    return vistas_[c];
}

// Codigo is non-zero only for a stored code of exactly seven bytes, while Codigo7 also takes the
// start of a longer one: nine bytes give 0 and the key of the first seven.
void ApunteDiario::nuevaFila()
{
    leidos_ = 0;
    leidosUtf8_ = 0;
    const QByteArrayView op = utf8(cOperacion);
    codigo_ = ClaveOperacionUtf8(op);
    codigo7_ = op.size() >= 7 ? ClaveOperacionUtf8(op.first(7)) : 0;
}

Importe ApunteDiario::importe(int c) const
{
    // Amounts sit in their own array, so the column number is shifted: cImporteA is slot 0.
    if (!leido(c)) {
        importes_[c - cImporteA] = q_.asImporte(c);
        leidos_ |= 1u << c;
    }
    return importes_[c - cImporteA];
}

QDate ApunteDiario::Fecha() const
{
    if (!leido(cFechaA)) {
        fecha_ = q_.asDate(cFechaA);
        leidos_ |= 1u << cFechaA;
    }
    return fecha_;
}

long long ApunteDiario::Registro() const
{
    if (!leido(cRegistro)) {
        registro_ = q_.asInteger(cRegistro);
        leidos_ |= 1u << cRegistro;
    }
    return registro_;
}

void RecorreDiario(const QString& Carpeta, const QStringList& Codigos,
                   const std::function<void(const ApunteDiario&)>& Cada)
{
    // This column order must match the Columna enum, whose values are used as column indexes.
    QString sql = QStringLiteral("SELECT OPERACION, PARTIDA, PARTIDA2, TESORERIA, TERCERO, EJERCICIO, "
                                 "NOMBREPARTIDA, DESCRIPCION, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                                 "IMPORTEIRPF, FECHAA, REGISTRO FROM ASIENTOS");
    // A few codes come through their index; the whole journal in one scan.
    if (!Codigos.isEmpty()) {
        sql += QStringLiteral(" WHERE OPERACION IN (?");
        for (qsizetype i = 1; i < Codigos.size(); ++i)
            sql += QStringLiteral(", ?");
        sql += QLatin1Char(')');
    }
    db::Query q(Carpeta, sql);
    for (const QString& c : Codigos)
        q.addBind(c);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    ApunteDiario a(q);
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        a.nuevaFila();
        Cada(a);
        if (++n % 256 == 0)
            Ui().procesaEventos();
    }
}
