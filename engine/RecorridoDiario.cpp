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

Importe ApunteDiario::importe(int c) const
{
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
