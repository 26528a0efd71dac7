/*
 * Collects the texts shown on a window and reports which of them break a handful of Spanish
 * spelling and layout rules. TextosDe walks the widget tree and yields plain strings; Faltas
 * passes them one by one to Falta, which stops at its first hit, so a text with two faults is
 * reported once. The patterns are function-local statics, built on first use and shared by later
 * calls.
 */
#include "common/Ortografia.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QWidget>

namespace ortografia {

namespace {

// The unaccented forms a reader notices, as whole words in any case. Words
// that are also right without an accent ("si", "solo", "publico" as a verb,
// "periodo") are not here.
const char* const kSinTilde[] = {
    "Pagina", "Paginas", "Area", "Areas", "Atras", "Articulo", "Articulos", "Deposito", "Depositos",
    "Depositaria", "Liquidacion", "Clasificacion", "Codigo", "Codigos", "Economica", "Economico",
    "Economicas", "Numero", "Numeros", "Credito", "Creditos", "Ejecucion", "Modificacion", "Operacion",
    "Descripcion", "Informacion", "Relacion", "Recaudacion", "Tesoreria", "Razon", "Direccion",
    "Poblacion", "Imputacion", "Situacion", "Anulacion", "Devolucion", "Aplicacion", "Multiaplicacion",
    "Minimo", "Maximo", "Ultimo", "Ultima", "Capitulo", "Capitulos", "Denominacion", "Conciliacion",
    "Formalizacion", "Rectificacion", "Ampliacion", "Generacion", "Financiacion", "Desviacion",
    "Finalizacion", "Realizacion", "Agrupacion", "Prevision", "Basicas", "Liquidos", "Especifico",
    "Telefono", "Vinculacion", "Talon", "Prestamo", "Interes", "Caucion", "Precaucion", "Segun",
    "Indices", "Linea", "Lineas", "Digito", "Vacio", "Boton", "Resumenes", "Parametros", "Pag",
    "Prespuestos", "Concilicacion", "Concilicación", "Mostar", "Impresiónn", "Noestalalinea",
    "Prespuesto", "Ano", "Anos", "Espana", "Contrasena", "Comision", "Distribucion", "Gestion", "Inversion",
    "Emision", "Expedicion", "Calculo", "Analisis", "Region", "Regimen", "Organo", "Organos", "Cuantia",
    "Garantia", "Metodo", "Tecnico", "Juridico", "Unico", "Unica", "Dia", "Dias", "Version", "Opcion",
    "Seleccion", "Impresion", "Conexion", "Configuracion", "Actualizacion", "Instalacion",
    "Exportacion", "Importacion", "Validacion", "Presentacion", "Telematica", "Electronica", "Electronico",
    "Contabilizacion", "Amortizacion", "Compensacion", "Retencion", "Obligacion", "Autorizacion",
    "Disposicion", "Ordenacion", "Remision", "Pais", "Automatico", "Automatica", "Historico", "Ambito",
    "Debito", "Titulo", "Titulos", "Movil", "Numeracion", "Proximo", "Basico", "Basica", "Busqueda",
    "Liquido", "Subvencion", "Aportacion", "Participacion", "Enajenacion", "Adquisicion", "Revision",
    "Asignacion", "Correccion", "Cancelacion", "Confirmacion", "Creacion", "Eliminacion", "Tambien",
    "Ademas", "Despues", "Todavia", "Accion", "Sesion", "Periodica",
    "Informatica", "Administracion", "Publicacion", "Comunicacion",
};

// Joins the words of kSinTilde into one alternation. The lambda runs once, as the static is
// initialised; later calls just return the reference.
const QRegularExpression& palabras()
{
    static const QRegularExpression r = [] {
        QStringList l;
        // Escaped so that an entry is matched letter by letter even if it comes to hold a pattern
        // character.
        for (const char* p : kSinTilde)
            l << QRegularExpression::escape(QString::fromUtf8(p));
        // The lookarounds demand a whole word: "Dia" is found in "Dia 3" but not in "Diario". The
        // Unicode option makes \w cover accented letters; without it "Pag" would be found in
        // "Pagó".
        return QRegularExpression(QStringLiteral("(?<![\\w])(") + l.join(u'|') + QStringLiteral(")(?![\\w])"),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    }();
    return r;
}

} // namespace

// The order of the rules decides which fault is named when a text has several: the word list comes
// first, the glued "Euros" last.
QString Falta(const QString& texto)
{
    // The capture is the word as the text has it, so "LIQUIDACION" is quoted in capitals and not
    // as the list spells it.
    if (const auto m = palabras().match(texto); m.hasMatch())
        return QStringLiteral("«%1» sin su tilde").arg(m.captured(1));
    // UTF-8 bytes read as Latin-1 ("CRÃ\u0089DITO" for "CRÉDITO"): a C1
    // control, or the lead byte's letter before a continuation byte's sign.
    static const QRegularExpression latin1(QStringLiteral("[\\x{80}-\\x{9F}]|[\\x{C2}\\x{C3}][\\x{A0}-\\x{BF}]"));
    // "É" is the bytes C3 89, which read as Latin-1 give a C1 control for the first alternative;
    // "ñ" is C3 B1 and falls to the second.
    if (texto.contains(latin1))
        return QStringLiteral("UTF-8 leído como Latin-1");
    // "Si" as the answer (a text of its own, or beside "No"), not the "si"
    // that begins a condition.
    static const QRegularExpression si(QStringLiteral("^\\s*S[iI]\\s*$|(?<![\\w])S[iI]\\s*/\\s*No(?![\\w])|(?<![\\w])No\\s*/\\s*S[iI](?![\\w])"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    // "Si/No" and a lone " Si " match, while "Si no hay datos" passes: without a "No" across a
    // slash, the word counts when it is the whole text.
    if (texto.contains(si))
        return QStringLiteral("«Si» sin su tilde");
    // Two blanks, not a wider gap that sets fields apart on one line.
    static const QRegularExpression doble(QStringLiteral("(?<=\\S)  (?=\\S)"));
    // With three blanks in a row, each pair has a blank beside it, so one of the lookarounds
    // fails.
    if (texto.contains(doble))
        return QStringLiteral("doble espacio");
    if (texto.contains(QLatin1String("::")))
        return QStringLiteral("«::»");
    static const QRegularExpression euros(QStringLiteral("\\dEuros"));
    if (texto.contains(euros))
        return QStringLiteral("cifra pegada a «Euros»");
    return {};
}

namespace {

QString sinAceleradores(QString t)
{
    // A doubled mark stands for a real ampersand. It is parked as character 1 while the single
    // marks go, so "&Abrir && cerrar" becomes "Abrir & cerrar"; removing first would lose both
    // kinds.
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t;
}

void cabeceras(QStringList& l, QAbstractItemView* v)
{
    // A view that was given no model adds nothing.
    QAbstractItemModel* m = v->model();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        l << m->headerData(c, Qt::Horizontal).toString();
}

} // namespace

QStringList TextosDe(QWidget* ventana)
{
    QStringList l;
    // The branches of the chain exclude one another, but the view test and the actions after it
    // run for each widget, so one widget can give several texts.
    auto mira = [&l](QWidget* w) {
        // A child's caption is not on screen, so it is read from windows alone.
        if (w->isWindow())
            l << w->windowTitle();
        l << w->toolTip();
        if (auto* e = qobject_cast<QLabel*>(w))
            l << e->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            l << b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            l << g->title();
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                l << c->itemText(i);
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                l << t->tabText(i);
        } else if (auto* e = qobject_cast<QLineEdit*>(w))
            l << e->placeholderText();
        // A header is an item view too, so a table's heads can turn up more than once; the list is
        // not made unique.
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            cabeceras(l, v);
        for (QAction* a : w->actions())
            l << a->text() << a->toolTip();
    };
    mira(ventana);
    // The search goes down through all levels but leaves out `ventana` itself, hence the call
    // before it.
    for (QWidget* w : ventana->findChildren<QWidget*>())
        mira(w);
    QStringList r;
    for (const QString& t : l)
        if (!t.trimmed().isEmpty())
            r << sinAceleradores(t);
    return r;
}

QString Faltas(const QStringList& textos)
{
    QString r;
    // The two-argument arg() fills both places in one pass, so a "%2" inside the text is left as
    // it is.
    for (const QString& t : textos)
        if (const QString f = Falta(t); !f.isEmpty())
            r += QStringLiteral("«%1»: %2\n").arg(t, f);
    return r;
}

} // namespace ortografia
