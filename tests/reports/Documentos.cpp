#include "Documentos.h"

#include "core/print/ShwPreview.h"

#include <cmath>

AnioDocumentos::AnioDocumentos()
{
    Relleno r;
    gastoA = gasto("1", "221.00", "Energía eléctrica");
    gastoB = gasto("9", "226.01", "Atenciones protocolarias");
    ingresoA = ingreso("870.00", "Para gastos generales");
    tercero(Tercero, "SUMINISTROS DEL CAMPO SL", "B47000001 ");
    sql("UPDATE TERCEROS SET CCC = ? WHERE CODIGO = ?", {QString("21000001110123456789"), Tercero});
    tesoreria(Banco, NombreBanco);
    r.termina();
}

int AnioDocumentos::entrada(const QString& op, const QString& a, const QString& b, const QString& iva,
                            const QString& ss, const QString& irpf,
                            const std::vector<std::pair<QString, QString>>& columnas, const QString& fecha)
{
    const QString partida = op.startsWith("PCTEI") || op.startsWith("PCDOI") || op.startsWith("MCM") ? ingresoA : gastoA;
    // The third party first: a column given may overwrite it.
    QList<QPair<QString, QString>> campos{{QStringLiteral("TERCERO"), Tercero}};
    for (const auto& [columna, valor] : columnas)
        campos.append({columna, valor});
    return anotaFila(op, partida, a, b, iva, ss, irpf, campos, fecha);
}

PreviewPage Dibuja(const std::function<void()>& dibujo)
{
    TVisor& v = *VistaPreliminar->Visor;
    v.beginDoc();
    dibujo();
    v.endDoc();
    return v.page(0);
}

QString Comprueba(const PreviewPage& p, const std::vector<En>& esperado)
{
    QString fallos;
    for (const En& e : esperado) {
        const QString hay = TextoEn(p, e.x, e.y);
        if (hay != e.texto)
            fallos += QString("(%1,%2): \"%3\" en lugar de \"%4\"\n").arg(e.x).arg(e.y).arg(hay, e.texto);
    }
    return fallos;
}

QString EmpiezaPor(const PreviewPage& p, const QString& inicio)
{
    for (const QString& t : p.textStrings())
        if (t.startsWith(inicio))
            return t;
    return {};
}

QString Ajustado(const PreviewPage& p, double x, double y)
{
    QStringList l;
    for (const PageText& t : p.texts())
        if (t.wrapped && std::abs(t.clipMm.left() - x) < 0.005 && std::abs(t.clipMm.top() - y) < 0.005)
            l << t.text;
    return l.join(' ');
}
