// The merge fields of a document: which there are, their texts, filling them.
#include "reports/Editor.h"
#include "reports/EditorComun.h"

#include <QTextCursor>

using namespace editor;

namespace {

const QString PrefijoCampo = QStringLiteral("campo:");

} // namespace

// A link counts as a field only when its href is the prefix plus a whole number: "campo:17" gives
// 17, while "campo:" and "campo:1x" fail in toInt. *id is written only when the result is true.
bool editor::MismaCampo(const QTextCharFormat& f, int* id)
{
    if (!f.isAnchor())
        return false;
    const QString href = f.anchorHref();
    if (!href.startsWith(PrefijoCampo))
        return false;
    bool ok = false;
    const int n = href.mid(PrefijoCampo.size()).toInt(&ok);
    if (!ok)
        return false;
    *id = n;
    return true;
}

// ---- Merge fields ---------------------------------------------------------------

QList<CampoDocumento> CamposDe(const QTextDocument& doc)
{
    QList<CampoDocumento> campos;
    RecorreTrozosDeCampo(doc, [&](const QTextFragment& f, int id) {
        const int inicio = f.position(), fin = f.position() + f.length();
        // Formatting can split one field into several fragments. A field 5 half in bold comes as
        // [10,14) and [14,20) and is joined into [10,20), so it is filled once. fin is one past
        // the last character.
        if (!campos.isEmpty() && campos.last().id == id && campos.last().fin == inicio)
            campos.last().fin = fin;
        else
            campos.append({id, inicio, fin});
    });
    return campos;
}

QString TextoCampo(int id, const TCamposTexto& c, bool* conocido)
{
    if (conocido)
        *conocido = true;
    QString t;
    // The numbered ranges map onto arrays: 17 to 25 are Ingresos[0] to [8], 33 to 36 are Gastos[0]
    // to [3], and 38 to 41 go on at Gastos[4] to [7]. 37 belongs to neither range and ends in
    // default as unknown.
    if (id >= 17 && id <= 25)
        t = c.Ingresos[size_t(id - 17)];
    else if (id >= 33 && id <= 36)
        t = c.Gastos[size_t(id - 33)];
    else if (id >= 38 && id <= 41)
        t = c.Gastos[size_t(id - 38 + 4)];
    else
        switch (id) {
        case 1: t = c.Entidad; break;
        case 2: t = c.Cif; break;
        case 3: t = c.Provincia; break;
        case 4: t = c.Comunidad; break;
        case 5: t = c.Ejercicio; break;
        case 6: t = c.Secretario; break;
        case 7: t = c.Alcalde; break;
        case 8: t = c.Tesorero; break;
        case 32: t = c.TotalIngresos; break;
        case 48: t = c.TotalGastos; break;
        case 96: t = c.IngresosNoFinancieros; break;
        case 97: t = c.GastosNoFinancieros; break;
        case 98: t = c.Diferencia; break;
        // Fields 99, 100 and 101 read the same letter, so at most one shows X: with "E" it is 100,
        // and the other two come out as a space.
        case 99: t = c.Estabilidad == QLatin1String("S") ? QStringLiteral("X") : QString(); break;
        case 100: t = c.Estabilidad == QLatin1String("E") ? QStringLiteral("X") : QString(); break;
        case 101: t = c.Estabilidad == QLatin1String("D") ? QStringLiteral("X") : QString(); break;
        case 102: t = c.Cumple; break;
        default:
            if (conocido)
                *conocido = false;
            return {};
        }
    // Inserting an empty text would delete the run and its anchor with it; a space keeps the field
    // in the document for a later filling.
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

void RellenaCampos(QTextDocument& doc, const TCamposTexto& campos)
{
    const QList<CampoDocumento> lista = CamposDe(doc);
    QTextCursor c(&doc);
    c.beginEditBlock();
    // From the end, so the positions still to fill do not move.
    for (qsizetype i = lista.size() - 1; i >= 0; --i) {
        const CampoDocumento& campo = lista[i];
        bool conocido = false;
        const QString texto = TextoCampo(campo.id, campos, &conocido);
        if (!conocido)
            continue;
        // charFormat() gives the format of the character before the cursor, so one past the start
        // reads the field's first character. That format carries the anchor, and the new text is
        // still a field.
        c.setPosition(campo.inicio + 1);
        const QTextCharFormat formato = c.charFormat();
        c.setPosition(campo.inicio);
        c.setPosition(campo.fin, QTextCursor::KeepAnchor);
        c.insertText(texto, formato);
    }
    c.endEditBlock();
}
