// Builds the BASES folder of a program folder from the text sources in
// data/bases: the empty templates of the year tables (with their fixed rows),
// the classification tables, the shared tables and the document templates.
//
//   genbases <sources folder> <BASES folder>
//
// Everything is written into a fresh folder beside the target, which then
// replaces the target in one rename, so a failed run leaves the previous
// BASES as it was. Any fault in the sources stops the run with its file and
// line.
#include "engine/Esquema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/values/Errores.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

// Parses the text sources into rows in memory, checks them against one another and writes them
// through db::Table. Genera fixes the order: the tables are created first, then filled with the
// fixed rows, the areas, both classifications, the equivalences and the XBRL templates. The areas
// and classifications it reads are passed on to the later steps, which look codes up in them. A
// fault in a source is thrown as this exception type and travels up to main, which discards the
// new folder and returns 1. Folder strings handed between the functions end in "/", because file
// names are simply appended to them.
class FalloFuente : public Error {
public:
    using Error::Error;
};

// A semicolon-separated text file: '#' lines and blank lines are skipped, the
// first remaining line names the columns.
struct Csv {
    QString ruta;
    QStringList columnas;
    struct Fila {
        // Physical line in the file, counting the skipped comment and blank lines, so that a
        // message from donde points at the place an editor shows.
        int linea;
        // Has the same size as columnas, which LeeCsv enforces; an index obtained from columna is
        // therefore valid in the fields of each row.
        QStringList campos;
    };
    QList<Fila> filas;

    QString donde(int linea) const { return QStringLiteral("%1:%2").arg(ruta).arg(linea); }
    // Compares case-sensitively against headers that LeeCsv has turned to upper case, so callers
    // must ask for the name in capitals. A missing column stops the run here instead of giving -1
    // as an index.
    int columna(const QString& nombre) const
    {
        const int i = columnas.indexOf(nombre, 0);
        if (i < 0)
            throw FalloFuente(QStringLiteral("%1: falta la columna %2").arg(ruta, nombre));
        return i;
    }
};

// There is no quoting or escaping: a semicolon ends a field wherever it stands, so a name cannot
// contain one. A file with a header and no rows is accepted and gives an empty filas.
Csv LeeCsv(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FalloFuente(QStringLiteral("%1: no se puede leer").arg(ruta));
    Csv csv;
    csv.ruta = ruta;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int linea = 0;
    while (!in.atEnd()) {
        QString texto = in.readLine();
        ++linea;
        if (texto.endsWith('\r'))
            texto.chop(1);
        // The '#' counts just in the first position of the line. With blanks before it the line is
        // taken as the header or as data.
        if (texto.trimmed().isEmpty() || texto.startsWith('#'))
            continue;
        QStringList campos = texto.split(';');
        for (QString& c : campos)
            c = c.trimmed();
        if (csv.columnas.isEmpty()) {
            for (QString& c : campos)
                c = c.toUpper();
            csv.columnas = campos;
            continue;
        }
        // A trailing semicolon adds an empty field: under the header GRUPO;NOMBRE, the row "1;X;"
        // splits into 3 fields where 2 are expected and is refused.
        if (campos.size() != csv.columnas.size())
            throw FalloFuente(QStringLiteral("%1: se esperaban %2 campos y hay %3")
                                  .arg(csv.donde(linea))
                                  .arg(csv.columnas.size())
                                  .arg(campos.size()));
        csv.filas.append({linea, campos});
    }
    if (csv.columnas.isEmpty())
        throw FalloFuente(QStringLiteral("%1: no tiene cabecera").arg(ruta));
    return csv;
}

// Writes rows into an existing table file; `columnas` names the columns of
// every row, the others stay empty. A text longer than its column is a fault
// of the sources: the shipped names are shortened by hand, never cut.
void Escribe(const QString& carpeta, const db::TableSchema& esquema, const QStringList& columnas,
             const QList<QStringList>& filas)
{
    // All the rows of a table in one transaction.
    db::Table t(carpeta, esquema.fileName);
    // The order at both ends matters: the table is opened before the transaction starts, and
    // closed before the commit. A fault thrown in the loop leaves before commit is reached.
    db::Transaction tx(carpeta);
    for (const QStringList& fila : filas) {
        t.append();
        for (int i = 0; i < columnas.size(); ++i) {
            // Columns are looked up while writing a row, so an unknown column name goes unnoticed
            // if filas is empty. The value of column i is fila[i], hence a row needs at least as
            // many entries as columnas.
            const db::FieldDef* campo = esquema.field(columnas[i]);
            if (!campo)
                throw FalloFuente(QStringLiteral("%1 no tiene la columna %2")
                                      .arg(esquema.fileName, columnas[i]));
            // The length is counted in QChar units, not in UTF-8 bytes, so a precomposed "ó"
            // counts as one. Columns of other types skip this check and receive their value as
            // text too, "TRUE" for example.
            if (campo->type == db::FieldType::Text && fila[i].size() > campo->width)
                throw FalloFuente(QStringLiteral("%1.%2: \"%3\" pasa de %4 caracteres")
                                      .arg(esquema.effectiveTableName(), columnas[i], fila[i])
                                      .arg(campo->width));
            t.setString(columnas[i], fila[i]);
        }
        t.post();
    }
    t.close();
    tx.commit();
}

// One side of the economic classification, as the sources give it.
struct Nodo {
    QString codigo;
    QString nombre;
    // LeeClasificacion sets it on concepts, from the EDITABLE column or for a concept it adds
    // itself. At the other levels it stays false.
    bool editable = false;
};

// The level of a code follows from its length: 1 chapter, 2 article, 3 concept, 6 subconcept with
// its dot, as in "130.01". Code that cuts prefixes from codes or chooses a list relies on these
// lengths.
struct Clasificacion {
    QList<Nodo> capitulos, articulos, conceptos, subconceptos;

    // The length of the code picks the list, and a length other than 1, 2 or 3 searches the
    // subconcepts. The result points into that list, so it holds as long as the list is not
    // changed; an unknown code gives nullptr.
    const Nodo* busca(const QString& codigo) const
    {
        const QList<Nodo>* l = codigo.size() == 1   ? &capitulos
                               : codigo.size() == 2 ? &articulos
                               : codigo.size() == 3 ? &conceptos
                                                    : &subconceptos;
        for (const Nodo& n : *l)
            if (n.codigo == codigo)
                return &n;
        return nullptr;
    }
};

// The parent code is a prefix: "130.01" gives "130", dropping the dot and both digits, "130" gives
// "13" and "13" gives "1". A chapter would give an empty string, which is why the caller tests the
// length first.
QString Padre(const QString& codigo)
{
    return codigo.size() == 6 ? codigo.left(3) : codigo.left(codigo.size() - 1);
}

// Reads gastos.csv / ingresos.csv and completes it: an article the Order
// leaves without concepts gets the concept "<article>0" named as the article,
// open to the entity; a concept without subconcepts gets "<concept>.00"
// named as the concept, so every concept has at least one line name.
Clasificacion LeeClasificacion(const QString& ruta)
{
    static const QRegularExpression formato(QStringLiteral("^(\\d|\\d\\d|\\d\\d\\d|\\d\\d\\d\\.\\d\\d)$"));
    const Csv csv = LeeCsv(ruta);
    const int cCodigo = csv.columna("CODIGO"), cNombre = csv.columna("NOMBRE"),
              cEditable = csv.columna("EDITABLE");
    Clasificacion c;
    // Codes accepted so far. The set catches repeats and also imposes the order of the file, since
    // a parent has to stand on an earlier line than its children.
    QSet<QString> vistos;
    for (const Csv::Fila& f : csv.filas) {
        Nodo n{f.campos[cCodigo], f.campos[cNombre], false};
        const QString editable = f.campos[cEditable].toUpper();
        if (!formato.match(n.codigo).hasMatch())
            throw FalloFuente(QStringLiteral("%1: código no válido \"%2\"").arg(csv.donde(f.linea), n.codigo));
        if (n.nombre.isEmpty())
            throw FalloFuente(QStringLiteral("%1: %2 sin nombre").arg(csv.donde(f.linea), n.codigo));
        if (vistos.contains(n.codigo))
            throw FalloFuente(QStringLiteral("%1: %2 repetido").arg(csv.donde(f.linea), n.codigo));
        if (n.codigo.size() > 1 && !vistos.contains(Padre(n.codigo)))
            throw FalloFuente(QStringLiteral("%1: %2 no tiene nivel superior %3")
                                  .arg(csv.donde(f.linea), n.codigo, Padre(n.codigo)));
        // An empty field means not editable. A written FALSE is refused, as is TRUE on a code that
        // is not three digits long.
        if (!editable.isEmpty() && (editable != "TRUE" || n.codigo.size() != 3))
            throw FalloFuente(QStringLiteral("%1: EDITABLE sólo admite TRUE en un concepto").arg(csv.donde(f.linea)));
        n.editable = editable == "TRUE";
        vistos.insert(n.codigo);
        switch (n.codigo.size()) {
        case 1: c.capitulos << n; break;
        case 2: c.articulos << n; break;
        case 3: c.conceptos << n; break;
        default: c.subconceptos << n; break;
        }
    }
    // Chapters 1 to 9 must be in the source, even one without articles below it. This is tested
    // before the levels are completed, and completing them adds no chapters.
    for (int cap = 1; cap <= 9; ++cap)
        if (!vistos.contains(QString::number(cap)))
            throw FalloFuente(QStringLiteral("%1: falta el capítulo %2").arg(ruta).arg(cap));

    // Complete the levels, keeping the code order.
    for (const Nodo& a : c.articulos) {
        const bool tiene = std::any_of(c.conceptos.cbegin(), c.conceptos.cend(),
                                       [&](const Nodo& n) { return n.codigo.startsWith(a.codigo); });
        if (!tiene)
            c.conceptos << Nodo{a.codigo + "0", a.nombre, true};
    }
    for (const Nodo& k : c.conceptos) {
        const bool tiene = std::any_of(c.subconceptos.cbegin(), c.subconceptos.cend(),
                                       [&](const Nodo& n) { return n.codigo.startsWith(k.codigo); });
        if (!tiene)
            c.subconceptos << Nodo{k.codigo + ".00", k.nombre, false};
    }
    // Added entries were appended at the end, so both lists need sorting again. Comparing as text
    // gives numeric order because the codes within one list have equal length. Chapters and
    // articles keep the order of the file.
    auto porCodigo = [](const Nodo& x, const Nodo& y) { return x.codigo < y.codigo; };
    std::sort(c.conceptos.begin(), c.conceptos.end(), porCodigo);
    std::sort(c.subconceptos.begin(), c.subconceptos.end(), porCodigo);
    return c;
}

// Builds the rows of the four levels together and writes them to four tables. The codes of the
// upper levels are prefixes of the row's own code: "130.01" is stored with chapter "1", article
// "13" and concept "130". With 5 areas, 9 chapters become 45 rows of expenses.
void EscribeClasificacion(const QString& carpeta, const Clasificacion& c, bool gastos,
                          const QList<QStringList>& areas)
{
    // Expenses repeat the economic classification under every area; income
    // has no area (its GRUPO stays empty).
    const QList<QStringList> grupos = gastos ? areas : QList<QStringList>{{QString(), QString()}};
    QList<QStringList> cap, art, con, sub;
    for (const QStringList& g : grupos) {
        const QString& area = g[0];
        for (const Nodo& n : c.capitulos)
            cap << QStringList{area, n.codigo, n.nombre};
        for (const Nodo& n : c.articulos)
            art << QStringList{area, n.codigo.left(1), n.codigo, n.nombre};
        for (const Nodo& n : c.conceptos)
            con << QStringList{area, n.codigo.left(1), n.codigo.left(2), n.codigo, n.nombre,
                               n.editable ? "TRUE" : "FALSE"};
        for (const Nodo& n : c.subconceptos)
            sub << QStringList{area, n.codigo.left(1), n.codigo.left(2), n.codigo.left(3),
                               n.codigo, n.nombre};
    }
    // The side is the last letter of the table name, as in "CAPITULOG" and "CAPITULOI". The column
    // lists below must follow the order in which the row values were put together above.
    const QString s = gastos ? "G" : "I";
    Escribe(carpeta, EsquemaTabla("CAPITULO" + s), {"GRUPO", "CAPITULO", "NOMBRE"}, cap);
    Escribe(carpeta, EsquemaTabla("ARTICULO" + s), {"GRUPO", "CAPITULO", "ARTICULO", "NOMBRE"}, art);
    Escribe(carpeta, EsquemaTabla("CONCEPTO" + s),
            {"GRUPO", "CAPITULO", "ARTICULO", "CONCEPTO", "NOMBRE", "EDITABLE"}, con);
    Escribe(carpeta, EsquemaTabla("SUBCON" + s),
            {"GRUPO", "CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO", "NOMBRE"}, sub);
}

// Rows given column by column in filas/<TABLE>.csv.
void EscribeFilas(const QString& carpeta, const QString& ruta)
{
    const Csv csv = LeeCsv(ruta);
    // The file name selects the table: filas/BANCOS.csv goes to BANCOS. Its header supplies the
    // column names, so adding a column to such a file needs no change here, provided the table has
    // it.
    const db::TableSchema& esquema = EsquemaTabla(QFileInfo(ruta).completeBaseName());
    QList<QStringList> filas;
    for (const Csv::Fila& f : csv.filas)
        filas << f.campos;
    Escribe(carpeta, esquema, csv.columnas, filas);
}

// Fills two tables. EQUI_FUNCIONAL takes its pairs from the source and adds the area's name.
// EQUI_ECONOMICA first gets a row for each subconcept under its own concept, then the further
// pairs listed in equi_economica.csv.
void EscribeEquivalencias(const QString& carpeta, const QString& fuentes,
                          const Clasificacion& gastos, const Clasificacion& ingresos,
                          const QList<QStringList>& areas)
{
    QHash<QString, QString> nombreArea;
    for (const QStringList& a : areas)
        nombreArea.insert(a[0], a[1]);
    const Csv fun = LeeCsv(fuentes + "equi_funcional.csv");
    const int cGrupo = fun.columna("GRUPO"), cArea = fun.columna("AREA");
    QList<QStringList> filas;
    for (const Csv::Fila& f : fun.filas) {
        const QString area = f.campos[cArea];
        if (!nombreArea.contains(area))
            throw FalloFuente(QStringLiteral("%1: área desconocida \"%2\"").arg(fun.donde(f.linea), area));
        filas << QStringList{f.campos[cGrupo], area, nombreArea.value(area)};
    }
    Escribe(carpeta, EsquemaTabla("EQUI_FUNCIONAL"), {"GRUPO", "AREA", "NOMAREA"}, filas);

    filas.clear();
    QSet<QString> claves;
    // Rows built from the classification and rows from the file pass through the same duplicate
    // check. The parts of the key can be joined without a separator because the type is one
    // character and con89 three, so two different triples cannot give the same text.
    auto anade = [&](const QString& tipo, const QString& con89, const Nodo& sub) {
        const QString clave = tipo + con89 + sub.codigo;
        if (claves.contains(clave))
            throw FalloFuente(QStringLiteral("equivalencia repetida %1 %2 %3").arg(tipo, con89, sub.codigo));
        claves.insert(clave);
        filas << QStringList{tipo, con89, sub.codigo, sub.nombre};
    };
    // Each subconcept is paired with its own first three digits, "130.01" with "130". Listing that
    // pair again in equi_economica.csv stops the run as a repeat, so the file must hold just the
    // pairs that differ from this rule.
    for (const Nodo& n : gastos.subconceptos)
        anade("G", n.codigo.left(3), n);
    for (const Nodo& n : ingresos.subconceptos)
        anade("I", n.codigo.left(3), n);
    const Csv eco = LeeCsv(fuentes + "equi_economica.csv");
    const int cTipo = eco.columna("TIPO"), cCon = eco.columna("CON89"), cSub = eco.columna("SUBCON2010");
    for (const Csv::Fila& f : eco.filas) {
        const QString tipo = f.campos[cTipo].toUpper();
        const Clasificacion* c = tipo == "G" ? &gastos : tipo == "I" ? &ingresos : nullptr;
        const Nodo* sub = c ? c->busca(f.campos[cSub]) : nullptr;
        // The length test on SUBCON2010 is needed because busca would also find a chapter, article
        // or concept. CON89 is checked for its length alone and need not be in the classification.
        // An added subconcept such as "450.00" is accepted, since both classifications arrive
        // completed.
        if (!sub || f.campos[cSub].size() != 6 || f.campos[cCon].size() != 3)
            throw FalloFuente(QStringLiteral("%1: equivalencia no válida").arg(eco.donde(f.linea)));
        anade(tipo, f.campos[cCon], *sub);
    }
    Escribe(carpeta, EsquemaTabla("EQUI_ECONOMICA"), {"TIPO", "CON89", "SUBCON2010", "NOMBRE2010"}, filas);
}

// The budget codes of the XBRL taxonomies (xbrl/cuentas.csv): per side,
// code -> member in penloc2 and in lenloc2, in file order.
struct CuentaXBRL {
    QString codigo;
    QString penloc2, lenloc2;   // empty: no member (counts in the totals only)
};
struct CuentasXBRL {
    QHash<QString, QList<CuentaXBRL>> porLado;   // "I", "G", "P"
};

// Every code of the classification has its row, and nothing else: a code of
// the taxonomy table unknown to the classification is a fault, as is a code
// of the classification the table forgets.
CuentasXBRL LeeCuentasXBRL(const QString& ruta, const QHash<QString, QStringList>& codigos)
{
    const Csv csv = LeeCsv(ruta);
    const int cLado = csv.columna("LADO"), cCodigo = csv.columna("CODIGO"), cPen = csv.columna("PENLOC2"),
              cLen = csv.columna("LENLOC2");
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    CuentasXBRL c;
    QSet<QString> vistos;
    for (const Csv::Fila& f : csv.filas) {
        const QString lado = f.campos[cLado].toUpper();
        CuentaXBRL k{f.campos[cCodigo], f.campos[cPen], f.campos[cLen]};
        // An empty LENLOC2 means the same element name as in PENLOC2, so the file states it where
        // the two differ. If both are empty the code has no member.
        if (k.lenloc2.isEmpty())
            k.lenloc2 = k.penloc2;
        if (!codigos.contains(lado))
            throw FalloFuente(QStringLiteral("%1: lado desconocido \"%2\"").arg(csv.donde(f.linea), lado));
        if (!codigos.value(lado).contains(k.codigo))
            throw FalloFuente(QStringLiteral("%1: %2 %3 no está en la clasificación")
                                  .arg(csv.donde(f.linea), lado, k.codigo));
        if (vistos.contains(lado + k.codigo))
            throw FalloFuente(QStringLiteral("%1: %2 %3 repetido").arg(csv.donde(f.linea), lado, k.codigo));
        for (const QString& n : {k.penloc2, k.lenloc2})
            if (!n.isEmpty() && !nombre.match(n).hasMatch())
                throw FalloFuente(QStringLiteral("%1: nombre de elemento no válido \"%2\"").arg(csv.donde(f.linea), n));
        // After the copy above this can be true in one case: LENLOC2 filled and PENLOC2 empty.
        // ExpandePlantilla relies on both being set or both empty, as it tests penloc2 alone even
        // when it expands the lenloc2 template.
        if (k.penloc2.isEmpty() != k.lenloc2.isEmpty())
            throw FalloFuente(QStringLiteral("%1: %2 tiene elemento en una taxonomía sola").arg(csv.donde(f.linea), k.codigo));
        vistos.insert(lado + k.codigo);
        c.porLado[lado] << k;
    }
    // Runs after the whole file has been read, so the message names the file without a line. The
    // sides come from a QHash, so which missing code is reported first is not fixed.
    for (auto it = codigos.cbegin(); it != codigos.cend(); ++it)
        for (const QString& codigo : it.value())
            if (!vistos.contains(it.key() + codigo))
                throw FalloFuente(QStringLiteral("%1: falta %2 %3").arg(ruta, it.key(), codigo));
    return c;
}

// One template source (xbrl/penloc2.txt, lenloc2.txt) into its rows: fixed
// rows as they stand, "@" rows expanded over areas and codes (the sources
// say how). Faults name the file and line.
QList<QStringList> ExpandePlantilla(const QString& ruta, const CuentasXBRL& cuentas, bool lenloc)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FalloFuente(QStringLiteral("%1: no se puede leer").arg(ruta));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    static const QStringList tipos{"INICIO", "DEFDATOBASICO", "DEFECOING", "DEFECOGAS", "DEFPROG", "EXISTENCIA",
                                   "DEUDYPAGNP", "ACREINGRNP", "REMTESORER", "RTDOPTARIO", "RTDOPTOAJT", "UNIDAD",
                                   "RELACION", "INGRESOS", "GASTOS", "PROGRAMAS", "CAPGASTOS", "ACTAARQUEO", "NP",
                                   "RT", "RESULTPTO", "TRANSFEREN", "FINAL"};
    static const QRegularExpression marca(QStringLiteral("\\{[^}]*\\}"));
    QList<QStringList> filas;
    int linea = 0;
    while (!in.atEnd()) {
        QString texto = in.readLine();
        ++linea;
        if (texto.endsWith('\r'))
            texto.chop(1);
        if (texto.trimmed().isEmpty() || texto.startsWith('#'))
            continue;
        const QString donde = QStringLiteral("%1:%2").arg(ruta).arg(linea);
        QStringList campos = texto.split('|');
        QStringList recorridos;
        // takeFirst removes the walks, so the limit of 7 below counts table columns alone, and
        // campos[0] is the row type with or without walks.
        if (campos[0].startsWith('@'))
            recorridos = campos.takeFirst().mid(1).split('*');
        if (campos.size() > 7)
            throw FalloFuente(QStringLiteral("%1: más de 7 campos").arg(donde));
        // Short rows are filled up with empty fields. The 7 matches the column list in
        // EscribePlantillasXBRL, which assigns the fields by position, so the two must change
        // together.
        while (campos.size() < 7)
            campos << QString();
        // The type is checked before placeholders are replaced, so it has to be written out; a
        // placeholder in the first field is refused.
        if (!tipos.contains(campos[0]))
            throw FalloFuente(QStringLiteral("%1: tipo desconocido \"%2\"").arg(donde, campos[0]));

        // The walks, each a list of placeholder values.
        using Valores = QHash<QString, QString>;
        // Starts with one empty set of values, not with an empty list: a line without walks then
        // gives exactly one row, and the first walk has something to combine with.
        QList<Valores> combinaciones{Valores()};
        for (const QString& r : recorridos) {
            QList<Valores> paso;
            const QStringList partes = r.split(':');
            if (partes[0] == "AREAS" && partes.size() == 1) {
                // An area without a member is not skipped here, unlike a code below: its
                // {programa} becomes an empty text.
                for (const CuentaXBRL& a : cuentas.porLado.value("P"))
                    paso << Valores{{"area", a.codigo}, {"programa", lenloc ? a.lenloc2 : a.penloc2}};
            } else if (partes[0] == "CODIGOS" && (partes.size() == 2 || partes.size() == 3)
                       && (partes[1] == "I" || partes[1] == "G")) {
                // value returns a temporary list; binding it to a const reference keeps it alive
                // to the end of this block.
                const QList<CuentaXBRL>& lista = cuentas.porLado.value(partes[1]);
                QStringList solo = partes.size() == 3 ? partes[2].split(',') : QStringList();
                // Codes named in the walk must exist and have a member, so a typing error does not
                // silently drop rows. "CODIGOS:G:" with nothing after the last colon yields one
                // empty code and fails here too. With no third part the list is empty, and the
                // walk covers the codes of the side that have a member.
                for (const QString& s : solo) {
                    const bool existe = std::any_of(lista.cbegin(), lista.cend(), [&](const CuentaXBRL& k) {
                        return k.codigo == s && !k.penloc2.isEmpty();
                    });
                    if (!existe)
                        throw FalloFuente(QStringLiteral("%1: el código %2 no tiene elemento").arg(donde, s));
                }
                static const char* niveles[] = {"TCAP", "TART", "TCON", "TSUB"};
                // Walks the side's list, not the named codes, so the rows come in the order of
                // cuentas.csv however the template orders them.
                for (const CuentaXBRL& k : lista) {
                    if (k.penloc2.isEmpty() || (!solo.isEmpty() && !solo.contains(k.codigo)))
                        continue;
                    // The dot and two digits of a subconcept count as one level: "130.01" has
                    // length 6 and gives 4, "TSUB"; "130" gives 3, "TCON". Lengths outside 1, 2, 3
                    // and 6 cannot occur, as the codes were matched against the checked
                    // classification.
                    const int d = k.codigo.size() == 6 ? 4 : int(k.codigo.size());
                    paso << Valores{{"codigo", k.codigo},
                                    {"nombre", lenloc ? k.lenloc2 : k.penloc2},
                                    {"nivel", niveles[d - 1]},
                                    {"digitos", QString::number(d)}};
                }
            } else {
                throw FalloFuente(QStringLiteral("%1: recorrido desconocido \"%2\"").arg(donde, r));
            }
            // Combines the sets gathered so far with those of this walk, the last walk changing
            // fastest: 5 areas and 2 codes give 10 sets. Where two walks supply the same
            // placeholder, the later one wins. A walk without values empties the result, and the
            // line then produces no rows.
            QList<Valores> nuevas;
            for (const Valores& v : combinaciones)
                for (const Valores& p : paso) {
                    Valores w = v;
                    for (auto it = p.cbegin(); it != p.cend(); ++it)
                        w.insert(it.key(), it.value());
                    nuevas << w;
                }
            combinaciones = nuevas;
        }
        for (const Valores& v : combinaciones) {
            QStringList fila = campos;
            for (QString& c : fila) {
                QString hecho;
                qsizetype desde = 0;
                // The new text is built apart and assigned after the loop, because the match
                // positions refer to the original field. With {codigo} = 13, "A{codigo}B" becomes
                // "A13B". Inserted values are not searched again for placeholders, and one that
                // the line's walks do not supply is a fault, as in a line without walks.
                for (auto m = marca.globalMatch(c); m.hasNext();) {
                    const auto x = m.next();
                    const QString clave = x.captured(0).mid(1, x.capturedLength() - 2);
                    if (!v.contains(clave))
                        throw FalloFuente(QStringLiteral("%1: {%2} sin valor aquí").arg(donde, clave));
                    hecho += c.mid(desde, x.capturedStart() - desde) + v.value(clave);
                    desde = x.capturedEnd();
                }
                c = hecho + c.mid(desde);
            }
            filas << fila;
        }
    }
    return filas;
}

void EscribePlantillasXBRL(const QString& carpeta, const QString& fuentes, const QList<QStringList>& areas)
{
    // The codes as the sources list them (not the lines completed above).
    auto codigosDe = [](const QString& ruta) {
        QStringList l;
        const Csv csv = LeeCsv(ruta);
        const int c = csv.columna("CODIGO");
        for (const Csv::Fila& f : csv.filas)
            l << f.campos[c];
        return l;
    };
    QStringList codigosAreas;
    for (const QStringList& a : areas)
        codigosAreas << a[0];
    const QHash<QString, QStringList> codigos{{"I", codigosDe(fuentes + "ingresos.csv")},
                                              {"G", codigosDe(fuentes + "gastos.csv")},
                                              {"P", codigosAreas}};
    const CuentasXBRL cuentas = LeeCuentasXBRL(fuentes + "xbrl/cuentas.csv", codigos);
    const QStringList columnas{"TIPO", "CONTEXT_ID", "DIMENSION", "EXPLICITMEMBER", "NIVEL", "PARTIDA", "AREA"};
    Escribe(carpeta, EsquemaTabla("PENLOC2"), columnas, ExpandePlantilla(fuentes + "xbrl/penloc2.txt", cuentas, false));
    Escribe(carpeta, EsquemaTabla("LENLOC2"), columnas, ExpandePlantilla(fuentes + "xbrl/lenloc2.txt", cuentas, true));
}

// Expects `carpeta` to exist and to be empty. Tables for which the sources give no rows are still
// created, so the folder has a file for each schema.
void Genera(const QString& fuentes, const QString& carpeta)
{
    for (const db::TableSchema& t : EsquemasTablas())
        db::createTable(carpeta, t);

    // Fixed rows of the templates (BANCOS, SUBCONNP).
    QDirIterator filas(fuentes + "filas", {"*.csv"}, QDir::Files);
    QStringList ficheros;
    while (filas.hasNext())
        ficheros << filas.next();
    // The directory order depends on the file system; sorting makes the tables fill, and the first
    // fault appear, in the same order on each machine.
    ficheros.sort();
    for (const QString& f : ficheros)
        EscribeFilas(carpeta, f);

    const Csv areasCsv = LeeCsv(fuentes + "areas.csv");
    QList<QStringList> areas;
    const int cGrupo = areasCsv.columna("GRUPO"), cNombre = areasCsv.columna("NOMBRE");
    for (const Csv::Fila& f : areasCsv.filas) {
        // The area has to be one digit, as it becomes the GRUPO value repeated in the expense rows
        // and the key that equi_funcional.csv refers to.
        if (f.campos[cGrupo].size() != 1 || !f.campos[cGrupo][0].isDigit())
            throw FalloFuente(QStringLiteral("%1: área no válida").arg(areasCsv.donde(f.linea)));
        areas << QStringList{f.campos[cGrupo], f.campos[cNombre]};
    }
    Escribe(carpeta, EsquemaTabla("GRUPOG"), {"GRUPO", "NOMBRE"}, areas);

    const Clasificacion gastos = LeeClasificacion(fuentes + "gastos.csv");
    const Clasificacion ingresos = LeeClasificacion(fuentes + "ingresos.csv");
    // Tested on the completed classification, so a concept 870 listed without subconcepts also
    // satisfies it, through the added "870.00".
    if (!ingresos.busca("870.00"))
        throw FalloFuente(QStringLiteral("ingresos.csv: falta el subconcepto 870.00"));
    EscribeClasificacion(carpeta, gastos, true, areas);
    EscribeClasificacion(carpeta, ingresos, false, {});
    EscribeEquivalencias(carpeta, fuentes, gastos, ingresos, areas);
    EscribePlantillasXBRL(carpeta, fuentes, areas);

    db::closeAll();

    // The document templates of the budget dossier, as they are.
    const QString documentos = fuentes + "documentos";
    // The documentos folder is optional. Hidden files are copied as well, subfolders are not
    // entered. QFile::copy does not overwrite, so a document named like a file already in the
    // folder stops the run.
    if (QFileInfo(documentos).isDir()) {
        QDirIterator it(documentos, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString origen = it.next();
            if (!QFile::copy(origen, carpeta + it.fileName()))
                throw FalloFuente(QStringLiteral("no se puede copiar %1").arg(origen));
        }
    }
}

// A folder that does not exist counts as removed, which lets main clear leftovers without testing
// for them. False means that something in it could not be deleted.
bool BorraCarpeta(const QString& ruta)
{
    QDir d(ruta);
    return !d.exists() || d.removeRecursively();
}

// After a failure: release the half-written tables and remove them.
void Descarta(const QString& ruta)
{
    // An error while closing is swallowed so that the folder is still removed and main goes on to
    // print the fault that caused the failure.
    try {
        db::closeAll();
    } catch (...) {
    }
    BorraCarpeta(ruta);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name is the first argument, so two real ones make 3. Wrong usage returns 2 and a
    // failed build 1, which lets a build script tell them apart.
    if (args.size() != 3) {
        std::fprintf(stderr, "uso: genbases <carpeta de fuentes> <carpeta BASES>\n");
        return 2;
    }
    const QString fuentes = QDir(args[1]).absolutePath() + "/";
    const QString destino = QDir::cleanPath(QDir(args[2]).absolutePath());
    const QFileInfo info(destino);
    const QString padre = info.absolutePath() + "/";
    // Both working folders stand beside the target, so the renames stay within one parent folder:
    // for "/a/BASES" they are "/a/.BASES.nueva" and "/a/.BASES.vieja".
    const QString nueva = padre + "." + info.fileName() + ".nueva";
    const QString vieja = padre + "." + info.fileName() + ".vieja";

    try {
        // The tests run from left to right and stop at the first failure. Leftovers of an earlier
        // run are removed before the new folder is created, since db::createTable must start from
        // an empty one.
        if (!QDir().mkpath(padre) || !BorraCarpeta(nueva) || !BorraCarpeta(vieja) || !QDir().mkpath(nueva))
            throw FalloFuente(QStringLiteral("no se puede preparar %1").arg(nueva));
        Genera(fuentes, nueva + "/");
        // Ends the work of the database layer before the folder it wrote to is renamed.
        db::shutdown();
        // Swap: the old folder goes aside until the new one is in place.
        if (QFileInfo::exists(destino) && !QDir().rename(destino, vieja))
            throw FalloFuente(QStringLiteral("no se puede apartar %1").arg(destino));
        // If the new folder cannot be moved in, the old one gets its name back before the fault is
        // thrown. On a first build there is no old folder, and that rename simply fails without
        // effect.
        if (!QDir().rename(nueva, destino)) {
            QDir().rename(vieja, destino);
            throw FalloFuente(QStringLiteral("no se puede colocar %1").arg(destino));
        }
        // The result is ignored because the new folder is already in use. Remains of the old one
        // are removed at the start of the next run.
        BorraCarpeta(vieja);
    } catch (const Error& e) {
        Descarta(nueva);
        std::fprintf(stderr, "genbases: %s\n", qPrintable(e.mensaje()));
        return 1;
    } catch (const std::exception& e) {
        Descarta(nueva);
        std::fprintf(stderr, "genbases: %s\n", e.what());
        return 1;
    }
    std::printf("genbases: %s generada\n", qPrintable(destino));
    return 0;
}
