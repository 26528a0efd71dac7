/*
 * Lists journal entries in a dialog and lets the user search, add, change, delete and print them.
 * The model holds a window of entry numbers in list order and knows whether rows remain before or
 * after it; the text of the rows is read by pages when the grid asks. Without search conditions
 * lee reads the table directly; with them Abre first gathers the matches and lee cuts slices from
 * them. AbreMuestraAsientos sets codes, title and letter on one shared dialog, and showing it
 * opens the list. After a form or a deletion, reabreEn reads the same window again and selects an
 * entry. At start-up the menu configurations become registered commands.
 */
#include "journal/ShwAsientos.h"

#include "budget/ShwCerrados.h"
#include "core/services/Pregunta.h"

#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/RegistroFormas.h"
#include "engine/aLibros.h"
#include "journal/FichaGeneraConsultas.h"
#include "engine/Operaciones.h"
#include "engine/Ui.h"
#include "journal/fichadocupagos.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/values/Importe.h"

#include <QHash>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// The one instance that AbreMuestraAsientos fills in and shows for each configuration, so whatever
// a caller leaves unset, such as Subtipo, keeps its value from the previous opening.
Precreado<TMuestraAsientos> MuestraAsientos;

// ---------------------------------------------------------------------------
// Codes

const std::vector<std::pair<QString, QString>>& TablaSubtipos()
{
    // Built on the first call and shared from then on. A blank letter and an empty one are
    // different values and both occur here, so neither should be normalised into the other.
    static const std::vector<std::pair<QString, QString>> t = [] {
        const char* const pares[][2] = {
            {"PCTEIRD", "I"}, {"PCTEICD", "I"}, {"PCTEIRC", "I"}, {"PCTEIDR", "D"}, {"PCTEIDP", "D"},
            {"PCTEIDV", "D"}, {"PCTEIBD", "B"}, {"PCTEIDA", "A"}, {"PCTEIAD", " "}, {"PCTEIAM", " "},
            {"PCTEIID", "I"}, {"PCTEIDD", "D"},
            {"PCTEGRO", "G"}, {"PCTEGPO", "G"}, {"PCTEGRP", "G"}, {"PCTEGAO", "A"}, {"PCTEGRE", "R"},
            {"PCTEGCO", "C"}, {"PCTEGCF", "F"}, {"PCTEGAC", "D"}, {"PCTEGAD", " "}, {"PCTEGAM", " "},
            {"PCTEGPD", "P"}, {"PCTEGRD", "R"},
            {"PCDOIRD", "I"}, {"PCDOIRS", "R"}, {"PCDOIBD", "B"}, {"PCDOIDE", "D"}, {"PCDOIDS", "S"},
            {"PCDOIDB", "A"},
            {"PCDOGPO", "G"}, {"PCDOGRS", "R"}, {"PCDOGBO", "B"},
            {"MCTRFCR", " "}, {"MCBAJAS", " "}, {"MCMCRTE", " "}, {"MCMCNMI", " "}, {"MCMCAMC", " "},
            {"MCMCGCI", " "},
            {"NPIPAIF", "I"}, {"NPIPAMS", "N"}, {"NPGPAAF", "G"}, {"NPGPARF", "R"}, {"NPGPAMS", "M"},
            {"NPINGRE", "I"}, {"NPGASTO", "G"}, {"NPAPERT", ""}, {"NPMODIF", ""}, {"NPINDEU", "I"},
            {"NPPADEU", "G"}, {"NPLQIVA", ""}, {"NPINIVA", "I"}, {"NPPAIVA", "G"}, {"NPMVINT", ""},
        };
        std::vector<std::pair<QString, QString>> v;
        for (const auto& p : pares)
            v.emplace_back(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        return v;
    }();
    return t;
}

// Looks for the exact code without trimming, so a padded code finds nothing. PCTEGRE gives R; an
// unknown code gives a null string, which compares equal to the empty letter of NPMODIF.
QString SubtipoOperacion(const QString& Codigo)
{
    for (const auto& [codigo, letra] : TablaSubtipos())
        if (codigo == Codigo)
            return letra;
    return {};
}

// Works out the amount the list shows for an entry. For the PCTE codes it is a base plus
// IMPORTEIVA less IMPORTEIRPF and IMPORTESS: IMPORTEA 100, IMPORTEIVA 21 and IMPORTEIRPF 15 give
// 106. Other codes start from IMPORTEA alone.
QString ImporteAsiento(const QString& operacion, const std::map<QString, QString>& columnas)
{
    // A column missing from the map counts as a default Importe, so a caller may leave out columns
    // without preparing zeros for them.
    auto v = [&](const char* c) {
        auto it = columnas.find(QString::fromLatin1(c));
        return it == columnas.end() ? Importe() : Importe::desdeTexto(it->second);
    };
    Importe x;
    if (operacion.contains(QLatin1String("PCTE"))) {
        const QString op = operacion.trimmed();
        Importe base;
        // IMPORTEA takes no part in the base of these two codes: IMPORTE2 30 and IMPORTE3 20, with
        // the others at zero, give a base of 50.
        if (op == QLatin1String("PCTEIAM") || op == QLatin1String("PCTEGAM")) {
            const char* const n[] = {"IMPORTE2", "IMPORTE3", "IMPORTE4", "IMPORTE5",
                                     "IMPORTE6", "IMPORTE7", "IMPORTE8", "IMPORTE9"};
            for (const char* c : n)
                base = base + v(c);
        } else if (op == QLatin1String("PCTEGPD") || op == QLatin1String("PCTEGRD")) {
            base = v("IMPORTEA") + v("IMPORTEB");
        } else {
            base = v("IMPORTEA");
        }
        x = base + v("IMPORTEIVA") - v("IMPORTEIRPF") - v("IMPORTESS");
    } else {
        x = v("IMPORTEA");
    }
    // A payment or collection alone leaves IMPORTEA 0 and keeps its amount
    // in IMPORTEB: the list shows that, not 0,00.
    const QString op = operacion.trimmed();
    // PCTEIAM and PCTEGAM stay out of this replacement because their base never came from
    // IMPORTEA: a zero there says nothing about them, and the sum of IMPORTE2 to IMPORTE9 has to
    // stand.
    if (op != QLatin1String("PCTEIAM") && op != QLatin1String("PCTEGAM") && v("IMPORTEA").esCero()
        && !v("IMPORTEB").esCero())
        x = v("IMPORTEB");
    return x.formato();
}

// ---------------------------------------------------------------------------
// Model

const QStringList& TModeloAsientos::Columnas()
{
    // The order matters: pagina selects these columns in this order and takes the entry number
    // from position 0, and Campo finds a text by its position here. ImporteFila picks its columns
    // by the prefix IMPORTE, so a new column with that prefix reaches ImporteAsiento too.
    static const QStringList c = {
        "REGISTRO", "PARTIDA", "OPERACION", "DESCRIPCION", "FECHAA", "FECHAB", "IMPORTEA", "IMPORTEB",
        "IMPORTE2", "IMPORTE3", "IMPORTE4", "IMPORTE5", "IMPORTE6", "IMPORTE7", "IMPORTE8", "IMPORTE9",
        "IMPORTEIVA", "IMPORTESS", "IMPORTEIRPF", "TERCERO", "TIPOPAGO", "TESORERIA", "PARTIDA2", "AFECTADO",
    };
    return c;
}

TModeloAsientos::TModeloAsientos(QObject* parent) : QAbstractTableModel(parent) {}

namespace {

// The order of the list: entries with a null date first, by number, then the dated ones by date
// text and number. The SQL in lee and the sorting in Busca must give this same order, or reading
// on from a key would skip or repeat rows.
bool antes(const TModeloAsientos::Clave& a, const TModeloAsientos::Clave& b)
{
    if (a.nula != b.nula)
        return a.nula;
    if (!a.nula && a.fecha != b.fecha)
        return a.fecha < b.fecha;
    return a.registro < b.registro;
}

} // namespace

namespace {

// A condition whose fragment is blank does not count, just as Busca and lee skip it when they
// build their SQL. With none left, Abre does without a search and the list is read from the table
// by pages.
bool HayCondiciones(const std::vector<CondicionConsulta>& condiciones)
{
    return std::any_of(condiciones.begin(), condiciones.end(),
                       [](const CondicionConsulta& c) { return !c.fragmento.trimmed().isEmpty(); });
}

// Entry numbers per statement of the search: the bar moves and "Cancelar"
// is looked at between them.
constexpr long long kTramoBusqueda = 16384;

} // namespace

// Turns the compact form of a match, a position in fechas and an entry number, back into a full
// key. A negative position stands for a null date.
TModeloAsientos::Clave TModeloAsientos::Coincidencias::clave(size_t i) const
{
    Clave k;
    k.nula = claves[i].first < 0;
    if (!k.nula)
        k.fecha = fechas[claves[i].first];
    k.registro = claves[i].second;
    return k;
}

// Collects the number and date of each entry that meets the conditions and codes, sorted as the
// list shows them. The table is walked in stretches of REGISTRO so that progress can be shown and
// a cancellation noticed between them. A null result means cancelled; a search that finds nothing
// returns an empty object instead.
std::shared_ptr<const TModeloAsientos::Coincidencias>
TModeloAsientos::Busca(const QString& carpeta, const std::vector<CondicionConsulta>& condiciones,
                       const QStringList& codigos, bool cancelable)
{
    // Every page of the table is read once: through the session's large
    // cache each would take a fresh page of memory (the guard outlives the
    // statements below).
    db::OneShotScan lectura(carpeta, QStringLiteral("ASIENTOS.DB"));
    // These starting values describe an empty journal: the highest number is below the lowest, so
    // the count of stretches comes out as 0 and no search statement is run.
    long long menor = 0, mayor = -1;
    {
        // Each end on its own: the two together in one query read every row.
        db::Query q(carpeta, QStringLiteral("SELECT (SELECT MIN(REGISTRO) FROM ASIENTOS), "
                                            "(SELECT MAX(REGISTRO) FROM ASIENTOS)"));
        q.open();
        // Over an empty table MIN yields one row holding null, not zero rows, which is why both
        // tests are needed.
        if (!q.eof() && !q.isNull(0)) {
            menor = q.asInteger(0);
            mayor = q.asInteger(1);
        }
    }
    QString sql = QStringLiteral("SELECT REGISTRO, CAST(FECHAA AS TEXT) FROM ASIENTOS WHERE REGISTRO BETWEEN ? AND ?");
    std::vector<db::Value> valores;
    for (const CondicionConsulta& c : condiciones) {
        if (c.fragmento.trimmed().isEmpty())
            continue;
        sql += QStringLiteral(" AND (") + c.fragmento + QLatin1Char(')');
        // Values are gathered in the order their marks appear in the SQL. The marks are
        // positional, so the two bounds of the stretch must be bound first, then these, then the
        // codes.
        valores.insert(valores.end(), c.valores.begin(), c.valores.end());
    }
    if (!codigos.isEmpty()) {
        QStringList marcas;
        for (const QString& c : codigos) {
            marcas << QStringLiteral("?");
            valores.emplace_back(c);
        }
        sql += QStringLiteral(" AND OPERACION IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // A stretch of numbers per statement, at most some 64 of them however
    // sparse the numbers are.
    const long long ancho = mayor < menor ? 1 : std::max(kTramoBusqueda, (mayor - menor) / 64 + 1);
    // Numbers 1 to 40000 give a width of 16384 and three stretches: 1 to 16384, 16385 to 32768 and
    // 32769 to 40000. Numbers 1 to 2000000 give a width of 31250 and 64 stretches.
    const long long tramos = mayor < menor ? 0 : (mayor - menor) / ancho + 1;
    std::unique_ptr<Progreso> progreso;
    // A single stretch leaves no pause in which to move a bar or look at a cancellation, so no
    // progress window is created and the later uses of progreso test for null.
    if (tramos > 1) {
        progreso = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Consulta de Asientos"), int(tramos));
        progreso->ponTexto(QStringLiteral("Buscando asientos..."));
        if (cancelable)
            progreso->permiteCancelar();
    }
    auto r = std::make_shared<Coincidencias>();
    // Maps each date text to its position in r->fechas. Many entries share a date, so the text is
    // stored once and each match carries just an index.
    QHash<QString, int> lugar;
    db::Query q(carpeta, sql);
    for (long long t = 0; t < tramos; ++t) {
        if (progreso && progreso->cancelado())
            return nullptr;
        const long long desde = menor + t * ancho;
        // The same statement serves all the stretches; the bindings of the previous one have to go
        // before the new bounds are added.
        q.clearBindings();
        q.addBind(desde);
        // The last stretch ends exactly at the highest number, not at the end of its full width.
        q.addBind(t + 1 == tramos ? mayor : desde + ancho - 1);
        for (const db::Value& v : valores)
            q.addBind(v);
        for (q.open(); !q.eof(); q.next()) {
            // Stays at -1 when the date is null. Being below any real position, it also makes the
            // undated entries sort first further down.
            int f = -1;
            if (!q.isNull(1)) {
                const QString fecha = q.asString(1);
                auto it = lugar.constFind(fecha);
                if (it == lugar.constEnd()) {
                    it = lugar.insert(fecha, int(r->fechas.size()));
                    r->fechas << fecha;
                }
                f = it.value();
            }
            r->claves.emplace_back(f, q.asInteger(0));
        }
        q.close();
        if (progreso) {
            progreso->ponPaso(int(t + 1));
            progreso->ponTexto(QStringLiteral("Buscando asientos..."),
                               QStringLiteral("%1 encontrados").arg(r->claves.size()));
            // Lets the window repaint and take a click on its cancel button, which the test at the
            // top of the loop then sees.
            Ui().procesaEventos();
        }
    }
    // A cancellation that arrives while the events of the last stretch are handled has no further
    // turn of the loop to catch it.
    if (progreso && progreso->cancelado())
        return nullptr;
    // The dates take their place in text order, as the list compares them.
    std::vector<int> orden(size_t(r->fechas.size()));
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i] = int(i);
    // Positions so far follow the order in which the dates were met. If the texts b and a were
    // read in that order, orden becomes 1, 0 and rango also 1, 0, so a match pointing at 0 (b) is
    // changed to 1, the place of b once sorted.
    std::sort(orden.begin(), orden.end(), [&](int a, int b) { return r->fechas[a] < r->fechas[b]; });
    std::vector<int> rango(orden.size());
    QStringList fechas;
    for (size_t i = 0; i < orden.size(); ++i) {
        rango[size_t(orden[i])] = int(i);
        fechas << r->fechas[orden[i]];
    }
    r->fechas = fechas;
    for (auto& c : r->claves)
        if (c.first >= 0)
            c.first = rango[size_t(c.first)];
    // With the dates renumbered in text order, comparing the plain pairs gives the order of the
    // list: -1 first, then by date, then by entry number.
    std::sort(r->claves.begin(), r->claves.end());
    return r;
}

// The counterpart of lee for a finished search, with the same parameters and the same meaning of
// agotado. It finds the two ends by bisection over the sorted matches and copies the numbers
// between them, without reading the database.
TModeloAsientos::Lote TModeloAsientos::leeCoincidencias(const Clave* desde, int hacia, bool incluida,
                                                        const Clave* hasta, int limite, bool& agotado) const
{
    const Coincidencias& c = *coincidencias_;
    // k against the i-th match: <0, 0, >0.
    const auto compara = [&](const Clave& k, size_t i) {
        const auto& [f, r] = c.claves[i];
        if (k.nula != (f < 0))
            return k.nula ? -1 : 1;
        if (!k.nula) {
            const int d = QString::compare(k.fecha, c.fechas[f]);
            if (d != 0)
                return d;
        }
        return k.registro < r ? -1 : k.registro > r ? 1 : 0;
    };
    // The first match after k (or at it, with `tambien`).
    const auto tras = [&](const Clave& k, bool tambien) {
        // Bisection over a half-open range. The result can equal the number of matches, which
        // means that no match follows k, so it must not be used as an index without a check.
        size_t a = 0, b = c.claves.size();
        while (a < b) {
            const size_t m = (a + b) / 2;
            const int d = compara(k, m);
            if (d > 0 || (d == 0 && !tambien))
                a = m + 1;
            else
                b = m;
        }
        return a;
    };
    // The rows to return are those from inicio up to but not including fin; the branches below
    // narrow one end or the other.
    size_t inicio = 0, fin = c.claves.size();
    agotado = true;
    if (hacia > 0) {
        if (desde)
            inicio = tras(*desde, incluida);
        if (hasta) {
            // A bound that lies before the start gives an empty range. Without the max, fin -
            // inicio would wrap round, both being unsigned.
            fin = std::max(inicio, tras(*hasta, false));
            agotado = false;   // rows after the bound are not known
        }
        if (limite >= 0 && fin - inicio > size_t(limite)) {
            fin = inicio + size_t(limite);
            agotado = false;
        }
    } else {
        // The flag is inverted because fin is exclusive: to leave the row at desde out, fin must
        // be that row's position; to include it, the position after it.
        if (desde)
            fin = tras(*desde, !incluida);
        // Reading backwards keeps the rows nearest to fin. With fin 10 and a limit of 4, rows 6 to
        // 9 are returned and agotado is false; with fin 4 the range starts at 0 and agotado stays
        // true.
        if (limite >= 0 && fin > size_t(limite)) {
            inicio = fin - size_t(limite);
            agotado = false;
        }
    }
    Lote lote;
    lote.registros.reserve(fin - inicio);
    for (size_t i = inicio; i < fin; ++i)
        lote.registros.push_back(c.claves[i].second);
    if (!lote.empty()) {
        lote.primera = c.clave(inicio);
        lote.ultima = c.clave(fin - 1);
    }
    return lote;
}

// Opens the list for a set of codes and conditions. The search runs before any member is changed,
// so a cancelled one returns false and leaves the previous list, its conditions and its window
// intact.
bool TModeloAsientos::Abre(const QString& carpeta, const std::vector<CondicionConsulta>& condiciones,
                           const QStringList& codigos)
{
    // lee runs one query per code, so a code given twice would put its entries in the list twice.
    QStringList unicos;
    for (const QString& c : codigos)
        if (!unicos.contains(c))
            unicos << c;
    std::shared_ptr<const Coincidencias> halladas;
    if (HayCondiciones(condiciones)) {
        halladas = Busca(carpeta, condiciones, unicos, true);
        if (!halladas)
            return false;
    }
    carpeta_ = carpeta;
    condiciones_ = condiciones;
    codigos_ = unicos;
    // Null when there are no conditions, and that is what sends lee to the table rather than to a
    // list of matches.
    coincidencias_ = std::move(halladas);
    RecargaDesdeElPrincipio();
    return true;
}

void TModeloAsientos::RecargaDesdeElPrincipio()
{
    // A null starting key reads from the top of the list. Recarga has already set antes_ to false,
    // which is right for a window that begins there.
    Recarga([this] {
        bool agotado = false;
        Lote c = lee(nullptr, 1, false, nullptr, Pagina, agotado);
        fin_ = agotado;
        anade(std::move(c));
    });
}

void TModeloAsientos::Reabre()
{
    // The same window again, so that the view stays where it was: from its
    // first key (or the list's start) to its last (or the list's end).
    const bool habia = abierto_ && !registros_.empty();
    // The state and both end keys are copied now because Recarga clears the flags and anade
    // overwrites the keys while the new window is being built.
    const bool hastaElFin = abierto_ && fin_;
    const bool conAntes = abierto_ && antes_;
    const Clave desde = primera_, hasta = ultima_;
    // The dialog may have written: the matches are searched again.
    if (coincidencias_)
        coincidencias_ = Busca(carpeta_, condiciones_, codigos_, false);
    Recarga([&] {
        bool agotado = false;
        Lote c;
        // An empty window that did not reach the end has no valid last key to read up to, so it is
        // skipped here and filled by the steps below. A window that reached the end is read
        // without a bound, so entries added after its old last row appear too.
        if (habia || hastaElFin)
            c = lee(conAntes ? &desde : nullptr, 1, true, hastaElFin ? nullptr : &hasta, -1, agotado);
        fin_ = hastaElFin;
        if (conAntes) {
            bool mas = false;
            // Asks for one row before the old start, only to learn whether any still exists; the
            // row itself is not kept.
            antes_ = !lee(&desde, -1, false, nullptr, 1, mas).empty();
            if (antes_ && c.empty())
                primera_ = ultima_ = desde;   // every row of the window is gone: read on from its place
        }
        anade(std::move(c));
        // Deletions, or entries moved to another date, may have left the window short. It is
        // topped up to a page, first forwards and then backwards, so the grid is not left nearly
        // empty while other rows exist.
        if (!fin_ && registros_.size() < size_t(Pagina)) {
            // ultima_ can be used even with no rows when antes_ is set, since it was placed at the
            // old start just above. Otherwise the reading begins at the top of the list.
            const Clave* tras = !registros_.empty() || antes_ ? &ultima_ : nullptr;
            c = lee(tras, 1, false, nullptr, Pagina - int(registros_.size()), agotado);
            fin_ = agotado;
            anade(std::move(c));
        }
        if (antes_ && registros_.size() < size_t(Pagina)) {
            c = lee(&primera_, -1, false, nullptr, Pagina - int(registros_.size()), agotado);
            antes_ = !agotado;
            antepone(std::move(c));
        }
    });
}

// The rows read again from nothing; a failed read leaves the list empty.
void TModeloAsientos::Recarga(const std::function<void()>& lectura)
{
    beginResetModel();
    // The state is emptied before reading, since the reading functions passed in add to registros_
    // through anade and antepone and expect to start from nothing.
    paginas_.clear();
    registros_.clear();
    fin_ = true;
    antes_ = false;
    abierto_ = false;
    try {
        lectura();
        // Set only after the whole reading has succeeded. Until then canFetchMore, fetchMore,
        // LeeAntes and Alcanza treat the model as closed.
        abierto_ = true;
    } catch (...) {
        registros_.clear();
        fin_ = true;
        antes_ = false;
        // The reset has to be closed on this path too, or the attached views would remain waiting
        // for its end. The exception then goes on to the caller.
        endResetModel();
        throw;
    }
    endResetModel();
}

// Appends rows that follow the current last one and moves ultima_ to the new end. The batch must
// already be in list order and start after ultima_; nothing here sorts or checks. With pages of
// 100 and 250 rows held, page 2 has 50 rows cached, so that page is forgotten while pages 0 and 1
// remain good.
void TModeloAsientos::anade(Lote lote)
{
    if (lote.empty())
        return;
    // The cached page that held the old end grows.
    paginas_.erase(int(registros_.size() / Pagina));
    if (registros_.empty()) {
        registros_ = std::move(lote.registros);
        primera_ = lote.primera;
    } else {
        registros_.insert(registros_.end(), lote.registros.begin(), lote.registros.end());
    }
    ultima_ = std::move(lote.ultima);
}

// Puts rows in front of the window and moves primera_. As in anade, the batch must be in list
// order, and here it must end before the present first row. ultima_ changes only if there were no
// rows, because otherwise the end is the same.
void TModeloAsientos::antepone(Lote lote)
{
    if (lote.empty())
        return;
    // Every row moves: the cached pages no longer match their numbers.
    paginas_.clear();
    if (registros_.empty())
        ultima_ = lote.ultima;
    registros_.insert(registros_.begin(), lote.registros.begin(), lote.registros.end());
    primera_ = std::move(lote.primera);
}

// Reads the key of an entry by its number, with the date in the same text form that lee and Busca
// use, so the keys can be compared. For a number that is not in the table existe is false and the
// key is not to be used.
TModeloAsientos::Clave TModeloAsientos::claveDe(long long registro, bool& existe) const
{
    db::Query q(carpeta_, QStringLiteral("SELECT CAST(FECHAA AS TEXT) FROM ASIENTOS WHERE REGISTRO = ?"));
    q.addBind(registro);
    q.open();
    Clave k;
    k.registro = registro;
    existe = !q.eof();
    k.nula = !existe || q.isNull(0);
    if (!k.nula)
        k.fecha = q.asString(0);
    return k;
}

// Reads a batch of rows next to a key. hacia gives the direction, a null desde means from that end
// of the list, hasta is an inclusive bound used only forwards, and a negative limite means no
// limit. The batch comes back in list order in both directions; agotado says whether nothing more
// is left that way.
TModeloAsientos::Lote TModeloAsientos::lee(const Clave* desde, int hacia, bool incluida, const Clave* hasta,
                                           int limite, bool& agotado) const
{
    if (coincidencias_)
        return leeCoincidencias(desde, hacia, incluida, hasta, limite, agotado);
    const bool adelante = hacia > 0;
    if (!adelante)
        hasta = nullptr;
    // True also when there are no codes at all, as the single query then covers the whole journal
    // in order.
    const bool unaSola = codigos_.size() <= 1;
    // One code's rows come in order: their numbers are all that is kept
    // (the ends' dates are read below); several are merged by key.
    QString base = unaSola ? QStringLiteral("SELECT REGISTRO FROM ASIENTOS WHERE 1")
                           : QStringLiteral("SELECT REGISTRO, CAST(FECHAA AS TEXT) FROM ASIENTOS WHERE 1");
    std::vector<db::Value> valores;
    for (const CondicionConsulta& c : condiciones_) {
        if (c.fragmento.trimmed().isEmpty())
            continue;
        base += QStringLiteral(" AND (") + c.fragmento + QLatin1Char(')');
        valores.insert(valores.end(), c.valores.begin(), c.valores.end());
    }
    // One code at a time: the code and date index gives its rows in list
    // order, either way, which an IN over several codes could not.
    const QStringList codigos = codigos_.isEmpty() ? QStringList{QString()} : codigos_;
    if (!codigos_.isEmpty())
        base += QStringLiteral(" AND OPERACION = ?");
    // The comparison that leaves the rows on the wanted side of the cursor, with the cursor's own
    // row included or not.
    const QString pasa = adelante ? (incluida ? QStringLiteral(">=") : QStringLiteral(">"))
                                  : (incluida ? QStringLiteral("<=") : QStringLiteral("<"));
    const QString sentido = adelante ? QString() : QStringLiteral(" DESC");

    Lote lote;
    std::vector<Clave> todas;
    agotado = true;
    auto consulta = [&](const QString& codigo, const QString& sql, const std::vector<db::Value>& cursor, int n) {
        // One row more than asked tells whether others follow.
        db::Query q(carpeta_, sql + (n >= 0 ? QStringLiteral(" LIMIT ?") : QString()));
        // The binding order follows the text of the statement: conditions, code, cursor, then
        // limit. A new mark in the SQL needs its value at the matching place here.
        for (const db::Value& v : valores)
            q.addBind(v);
        if (!codigos_.isEmpty())
            q.addBind(codigo);
        for (const db::Value& v : cursor)
            q.addBind(v);
        if (n >= 0)
            q.addBind(n + 1);
        int leidas = 0;
        for (q.open(); !q.eof(); q.next(), ++leidas) {
            if (unaSola) {
                lote.registros.push_back(q.asInteger(0));
                continue;
            }
            Clave k;
            k.registro = q.asInteger(0);
            k.nula = q.isNull(1);
            if (!k.nula)
                k.fecha = q.asString(1);
            todas.push_back(std::move(k));
        }
        return leidas;
    };
    // The entries without a date come first, by number; then the dated, by
    // (date, number). Backwards, the same two parts the other way round.
    auto sinFecha = [&](const QString& codigo, int n) {
        QString sql = base + QStringLiteral(" AND FECHAA IS NULL");
        std::vector<db::Value> cursor;
        // A cursor with a date needs no condition here: this part is then reached only when
        // reading backwards, and every undated entry comes before a dated one.
        if (desde && desde->nula) {
            sql += QStringLiteral(" AND REGISTRO ") + pasa + QStringLiteral(" ?");
            cursor.emplace_back(desde->registro);
        }
        if (hasta && hasta->nula) {
            sql += QStringLiteral(" AND REGISTRO <= ?");
            cursor.emplace_back(hasta->registro);
        }
        return consulta(codigo, sql + QStringLiteral(" ORDER BY REGISTRO") + sentido, cursor, n);
    };
    auto conFecha = [&](const QString& codigo, int n) {
        QString sql = base + QStringLiteral(" AND FECHAA IS NOT NULL");
        std::vector<db::Value> cursor;
        // With an undated cursor, forwards, all the dated entries come after it, so none is
        // filtered out.
        if (desde && !desde->nula) {
            // Date and number are compared as a pair, so several entries of one date split cleanly
            // between two pages: after number 7 of a date come its numbers 8 and up, then the
            // later dates.
            sql += QStringLiteral(" AND (FECHAA, REGISTRO) ") + pasa + QStringLiteral(" (?, ?)");
            cursor.emplace_back(desde->fecha);
            cursor.emplace_back(desde->registro);
        }
        if (hasta) {
            sql += QStringLiteral(" AND (FECHAA, REGISTRO) <= (?, ?)");
            cursor.emplace_back(hasta->fecha);
            cursor.emplace_back(hasta->registro);
        }
        return consulta(codigo, sql + QStringLiteral(" ORDER BY FECHAA") + sentido + QStringLiteral(", REGISTRO") + sentido,
                        cursor, n);
    };
    for (const QString& codigo : codigos) {
        int leidas = 0;
        if (adelante) {
            if (!desde || desde->nula)
                leidas = sinFecha(codigo, limite);
            // A bound among the undated entries ends the reading there. More rows than the limit
            // also settle the answer: the batch is full and others follow.
            if ((hasta && hasta->nula) || (limite >= 0 && leidas > limite))
                continue;
            // With a limit of 100 and exactly 100 undated rows, this asks for 0 and so fetches one
            // row. That row makes the total 101, which is how the end of the list is told from a
            // full batch.
            conFecha(codigo, limite >= 0 ? limite - leidas : -1);
        } else {
            if (!desde || !desde->nula)
                leidas = conFecha(codigo, limite);
            if (limite >= 0 && leidas > limite)
                continue;
            sinFecha(codigo, limite >= 0 ? limite - leidas : -1);
        }
    }
    if (hasta)
        agotado = false;   // rows after the bound are not known
    if (unaSola) {
        // The extra row is the one farthest from the cursor, and in reading order it is the last.
        // It must therefore be cut before the backward rows are turned round.
        if (limite >= 0 && lote.registros.size() > size_t(limite)) {
            lote.registros.resize(size_t(limite));
            agotado = false;
        }
        if (!adelante)
            std::reverse(lote.registros.begin(), lote.registros.end());
        if (!lote.empty()) {
            // Only the two ends need their dates, as primera_ and ultima_ are the keys later
            // readings start from. That costs one small query for each end, or a single one for a
            // batch of one row.
            bool existe = false;
            lote.primera = claveDe(lote.registros.front(), existe);
            lote.ultima = lote.registros.size() == 1 ? lote.primera : claveDe(lote.registros.back(), existe);
        }
        return lote;
    }
    // Each code gave up to one row more than the limit, nearest to the cursor first. A row among
    // the nearest of the merge is also among the nearest of its own code, so sorting these and
    // cutting loses none that belongs.
    std::sort(todas.begin(), todas.end(), antes);
    if (limite >= 0 && todas.size() > size_t(limite)) {
        // Forwards the first rows of the merge are kept; backwards its last.
        if (adelante)
            todas.resize(size_t(limite));
        else
            todas.erase(todas.begin(), todas.end() - limite);
        agotado = false;
    }
    lote.registros.reserve(todas.size());
    for (const Clave& k : todas)
        lote.registros.push_back(k.registro);
    if (!todas.empty()) {
        lote.primera = todas.front();
        lote.ultima = todas.back();
    }
    return lote;
}

// The grid asks this when it nears the last row. It speaks only of rows after the window; those
// before it come through LeeAntes.
bool TModeloAsientos::canFetchMore(const QModelIndex& p) const { return !p.isValid() && abierto_ && !fin_; }

void TModeloAsientos::fetchMore(const QModelIndex& p)
{
    if (p.isValid() || !abierto_ || fin_)
        return;
    bool agotado = false;
    // The rows are read before the insertion is announced: their count must be known by then, and
    // a failed read leaves the model as it was.
    Lote c = lee(registros_.empty() ? nullptr : &ultima_, 1, false, nullptr, Pagina, agotado);
    fin_ = agotado;
    if (c.empty())
        return;
    const int n = int(registros_.size());
    beginInsertRows({}, n, n + int(c.size()) - 1);
    anade(std::move(c));
    endInsertRows();
}

// Adds up to a page of rows before the window and returns how many. The caller needs the count to
// move the scroll bar, since the rows already shown have shifted down by that number.
int TModeloAsientos::LeeAntes()
{
    if (!abierto_ || !antes_ || registros_.empty())
        return 0;
    bool agotado = false;
    Lote c = lee(&primera_, -1, false, nullptr, Pagina, agotado);
    antes_ = !agotado;
    if (c.empty())
        return 0;
    const int n = int(c.size());
    beginInsertRows({}, 0, n - 1);
    antepone(std::move(c));
    endInsertRows();
    return n;
}

// Does nothing when the window already begins at the start of the list, which keeps the rows
// fetched so far.
void TModeloAsientos::AlPrincipio()
{
    if (!abierto_ || !antes_)
        return;
    RecargaDesdeElPrincipio();
}

void TModeloAsientos::AlFinal()
{
    if (!abierto_ || fin_)
        return;
    // The last page read backwards from the end: what it costs does not
    // depend on how many rows come before it.
    Recarga([this] {
        bool agotado = false;
        Lote c = lee(nullptr, -1, false, nullptr, Pagina, agotado);
        antes_ = !agotado;
        // Nothing can follow a batch read backwards from the end of the list. agotado refers here
        // to the rows before it, so it goes to antes_ and not to fin_.
        fin_ = true;
        anade(std::move(c));
    });
}

// Brings in the whole list. A window that begins at the top needs only its remaining tail; one
// that begins further down is read again from the start, so that the rows form one continuous run.
void TModeloAsientos::LeeTodo()
{
    if (!abierto_ || Completo())
        return;
    // A reset, not an insertion: the grid takes the new count at once
    // instead of walking every inserted row.
    if (antes_) {
        Recarga([this] {
            bool agotado = false;
            anade(lee(nullptr, 1, false, nullptr, -1, agotado));
            fin_ = true;
        });
        return;
    }
    bool agotado = false;
    Lote c = lee(registros_.empty() ? nullptr : &ultima_, 1, false, nullptr, -1, agotado);
    fin_ = true;
    // There were no rows after the window after all. fin_ is already corrected, and no reset is
    // needed because the rows have not changed.
    if (c.empty())
        return;
    beginResetModel();
    anade(std::move(c));
    endResetModel();
}

// Returns the row of an entry, widening or moving the window if it lies outside, or -1 if it is
// not in the list. The entry is looked up by number alone, so one that exists but does not meet
// the codes or conditions can still move the window and give -1.
int TModeloAsientos::Alcanza(long long registro)
{
    const int f = FilaRegistro(registro);
    if (f >= 0 || !abierto_ || registro <= 0 || Completo())
        return f;
    bool existe = false;
    const Clave k = claveDe(registro, existe);
    if (!existe)
        return -1;
    // The place of the entry is judged by its key against the two ends. An empty window has no
    // ends to compare with and is treated as if the entry came after it.
    const bool trasVentana = registros_.empty() || antes(ultima_, k);
    const bool anteVentana = !registros_.empty() && antes(k, primera_);
    if (anteVentana && antes_) {
        // Before the window: the window moves to it, a few rows before it and a page from it.
        Recarga([&] {
            bool agotado = false;
            // First the rows before the entry, then the entry itself and those that follow,
            // because anade only appends. With pages of 100 the new window has up to 25 rows
            // before it and 100 from it on.
            Lote c = lee(&k, -1, false, nullptr, Pagina / 4, agotado);
            antes_ = !agotado;
            anade(std::move(c));
            c = lee(&k, 1, true, nullptr, Pagina, agotado);
            fin_ = agotado;
            anade(std::move(c));
        });
        return FilaRegistro(registro);
    }
    if (!trasVentana || fin_)
        return -1;   // within the fetched rows and not among them: not in the list
    bool agotado = false;
    // Reads all the rows up to and including the entry, however many, so the window stays
    // continuous. fin_ is left alone because the bound tells nothing about what follows; the next
    // fetchMore finds out.
    Lote c = lee(registros_.empty() ? nullptr : &ultima_, 1, false, &k, -1, agotado);
    if (!c.empty()) {
        const int n = int(registros_.size());
        beginInsertRows({}, n, n + int(c.size()) - 1);
        anade(std::move(c));
        endInsertRows();
    }
    return FilaRegistro(registro);
}

// Empties the list and marks it closed, after which no method reads rows until Abre is called
// again. The folder, codes and conditions are kept but have no effect meanwhile.
void TModeloAsientos::Cierra()
{
    beginResetModel();
    coincidencias_.reset();
    registros_.clear();
    paginas_.clear();
    abierto_ = false;
    fin_ = true;
    antes_ = false;
    endResetModel();
}

// A plain walk through the fetched rows: they are ordered by date first, so the numbers cannot be
// bisected. A result of -1 means not fetched, which is not the same as not in the list; Alcanza
// settles that.
int TModeloAsientos::FilaRegistro(long long registro) const
{
    auto it = std::find(registros_.begin(), registros_.end(), registro);
    return it == registros_.end() ? -1 : int(it - registros_.begin());
}

long long TModeloAsientos::Registro(int fila) const
{
    return fila >= 0 && fila < int(registros_.size()) ? registros_[size_t(fila)] : -1;
}

// Returns the column texts of one page of rows, reading them on first use. The reference stays
// good only until the cache is cleared or that page is dropped, so it must not be kept across a
// change of the rows.
const std::vector<QStringList>& TModeloAsientos::pagina(int n) const
{
    auto it = paginas_.find(n);
    if (it != paginas_.end())
        return it->second;
    // A long scroll keeps only a few pages.
    if (paginas_.size() > 32)
        paginas_.clear();
    // The last page may be shorter than the others. With pages of 100 and 250 rows, page 2 covers
    // rows 200 to 249.
    const size_t desde = size_t(n) * Pagina;
    const size_t hasta = std::min(registros_.size(), desde + Pagina);
    std::vector<QStringList> filas(hasta > desde ? hasta - desde : 0);
    if (!filas.empty()) {
        QStringList marcas;
        for (size_t i = desde; i < hasta; ++i)
            marcas << QStringLiteral("?");
        db::Query q(carpeta_, QStringLiteral("SELECT %1 FROM ASIENTOS WHERE REGISTRO IN (%2)")
                                  .arg(Columnas().join(QStringLiteral(", ")), marcas.join(QLatin1Char(','))));
        for (size_t i = desde; i < hasta; ++i)
            q.addBind(registros_[i]);
        // The database may return the rows of an IN in any order, so they are collected by number
        // and then set out in the order of registros_.
        std::map<long long, QStringList> leidas;
        for (q.open(); !q.eof(); q.next()) {
            QStringList f;
            for (int c = 0; c < Columnas().size(); ++c)
                f << q.asString(c);
            leidas.emplace(q.asInteger(0), std::move(f));
        }
        for (size_t i = desde; i < hasta; ++i) {
            auto l = leidas.find(registros_[i]);
            // An entry deleted since its number was read leaves an empty list in its place, and
            // Campo turns that into empty texts.
            if (l != leidas.end())
                filas[i - desde] = std::move(l->second);
        }
    }
    return paginas_.emplace(n, std::move(filas)).first->second;
}

QString TModeloAsientos::Campo(int fila, const QString& columna) const
{
    const int c = Columnas().indexOf(columna);
    if (fila < 0 || fila >= int(registros_.size()) || c < 0)
        return {};
    // The index needs no further check: a row below the fetched count falls inside its page,
    // provided that the cached page is as long as registros_ says. That is why anade and antepone
    // discard the pages they affect.
    const auto& p = pagina(fila / Pagina);
    const QStringList& f = p[size_t(fila % Pagina)];
    return c < f.size() ? f[c] : QString();
}

// The fallback to FECHAB is for display and for the lock date check. The order of the list goes by
// FECHAA alone, so an entry whose FECHAA is null stands among the undated ones at the top even
// though a date is shown.
QString TModeloAsientos::FechaFila(int fila) const
{
    const QString a = Campo(fila, QStringLiteral("FECHAA"));
    return a.trimmed().isEmpty() ? Campo(fila, QStringLiteral("FECHAB")) : a;
}

QString TModeloAsientos::ImporteFila(int fila) const
{
    std::map<QString, QString> c;
    for (const QString& n : Columnas())
        if (n.startsWith(QLatin1String("IMPORTE")))
            c[n] = Campo(fila, n);
    return ImporteAsiento(Campo(fila, QStringLiteral("OPERACION")), c);
}


int TModeloAsientos::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(registros_.size()); }
int TModeloAsientos::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : NumColumnas; }

QVariant TModeloAsientos::data(const QModelIndex& i, int role) const
{
    if (!i.isValid())
        return {};
    // The alignment is answered before touching the row's data, so that role causes no database
    // read. For text, the first cell of a page that is not cached reads the whole page.
    if (role == Qt::TextAlignmentRole)
        return i.column() == ImporteCol ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (i.column()) {
    case Fecha: return FechaFila(i.row());
    case Descripcion: return Campo(i.row(), QStringLiteral("DESCRIPCION"));
    case ImporteCol: return ImporteFila(i.row());
    default: return {};
    }
}

QVariant TModeloAsientos::headerData(int s, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal) {
        switch (s) {
        case Fecha: return QStringLiteral("Fecha");
        case Descripcion: return QStringLiteral("Descripción");
        case ImporteCol: return QStringLiteral("Importe");
        default: break;
        }
    }
    return QAbstractTableModel::headerData(s, o, role);
}

// ---------------------------------------------------------------------------
// Browser

namespace {

QString textoEjercicioCerrado()
{
    return QStringLiteral("¡¡¡El Ejercicio ") + Ejercicio +
           QStringLiteral(" está Cerrado!!! \r\n\r\nNO SE GUARDARAN LOS CAMBIOS.");
}

// The opening entries of closed budgets, which BtnBorrarClick refuses to delete. The comparison is
// exact, so the other PCDO codes are not affected.
bool esAperturaCerrados(const QString& op)
{
    return op == QLatin1String("PCDOIAP") || op == QLatin1String("PCDOGAP") || op == QLatin1String("PCDOIDA");
}

// A date text "dd/mm/yyyy" of the journal or the settings; null when blank.
QDate fechaDe(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

TMuestraAsientos::TMuestraAsientos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MuestraAsientos"));
    setWindowTitle(QStringLiteral("Asientos de Tipo"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloAsientos(this);
    Browse = new QTableView(this);
    Browse->setObjectName(QStringLiteral("Browse"));
    Browse->setModel(modelo_);
    Browse->setSelectionBehavior(QAbstractItemView::SelectRows);
    Browse->setSelectionMode(QAbstractItemView::SingleSelection);
    Browse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Browse->verticalHeader()->hide();
    // Fixed row heights: the view never asks every row for its size.
    Browse->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Browse->verticalHeader()->setDefaultSectionSize(20);
    Browse->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    {
        // Date and amount as wide as their widest text; the description
        // (69 characters) takes whatever room is left.
        const QFontMetrics fm = Browse->fontMetrics();
        Browse->setColumnWidth(TModeloAsientos::Fecha, fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
        Browse->setColumnWidth(TModeloAsientos::Descripcion, fm.averageCharWidth() * 69 + 12);
        Browse->setColumnWidth(TModeloAsientos::ImporteCol, fm.horizontalAdvance(QStringLiteral("999.999.999,99")) + 16);
        // Set after the general Fixed mode, which it overrides for this one column.
        Browse->horizontalHeader()->setSectionResizeMode(TModeloAsientos::Descripcion, QHeaderView::Stretch);
    }
    raiz->addWidget(Browse, 1);
    auto* b = new QHBoxLayout;
    auto boton = [this, b](QPushButton*& p, const QString& nombre, const QString& t) {
        p = new QPushButton(t, this);
        p->setObjectName(nombre);
        // Otherwise pressing Enter in the dialog could press one of these buttons.
        p->setAutoDefault(false);
        p->setFixedSize(75, 25);
        b->addWidget(p);
    };
    b->addStretch(1);
    boton(BtnConsulta, QStringLiteral("BtnConsulta"), QStringLiteral("Con&sultar"));
    boton(BtnAniadir, QStringLiteral("BtnAniadir"), QStringLiteral("Añadi&r"));
    boton(BtnModificar, QStringLiteral("BtnModificar"), QStringLiteral("&Modificar"));
    boton(BtnBorrar, QStringLiteral("BtnBorrar"), QStringLiteral("&Borrar"));
    boton(BtnDocumento, QStringLiteral("BtnDocumento"), QStringLiteral("&Documento"));
    b->addStretch(1);
    boton(BtnCancelar, QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"));
    b->addStretch(1);
    raiz->addLayout(b);
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    connect(BtnDocumento, &QPushButton::clicked, this, Protegido([this] { BtnDocumentoClick(); }));
    connect(BtnConsulta, &QPushButton::clicked, this, Protegido([this] { BtnConsultaClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Browse, &QTableView::doubleClicked, this, Protegido([this] { BtnModificarClick(); }));
    // Ctrl+Home and Ctrl+End must be caught before the grid handles them, since the grid knows
    // only the rows fetched so far.
    Browse->installEventFilter(this);
    // The rows before the window are read as its first rows come into view
    // or become current; the grid stays on what it showed.
    auto previas = [this] {
        QScrollBar* barra = Browse->verticalScrollBar();
        const int fila = Browse->rowAt(0);
        const int actual = Browse->currentIndex().row();
        const int cerca = TModeloAsientos::Pagina / 4;
        // Near means within the first quarter of a page, either for the top visible row or for the
        // current one. A value of -1 means there is no such row and does not count as near.
        if (!modelo_->HayAntes() || ((fila < 0 || fila >= cerca) && (actual < 0 || actual >= cerca)))
            return;
        const int valor = barra->value();
        int n = 0;
        Protege([&] { n = modelo_->LeeAntes(); });
        const int paso = Browse->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : 20;
        // Without this the grid would jump to the new rows. With row 3 at the top and 100 rows
        // added before it, the bar goes from 3 to 103 and shows the same entry. When scrolling by
        // pixels each row counts 20, the fixed height set above.
        barra->setValue(valor + n * paso);
    };
    // Queued so that the rows are inserted after the grid has finished with the scroll or the
    // change of row that set this off, not in the middle of it.
    connect(Browse->verticalScrollBar(), &QScrollBar::valueChanged, this, previas, Qt::QueuedConnection);
    connect(Browse->selectionModel(), &QItemSelectionModel::currentRowChanged, this, previas, Qt::QueuedConnection);
    // Kept apart because resizeEvent adds the leftover to this value; adding it to the margin in
    // force would make it grow with each resize.
    margenInferior_ = raiz->contentsMargins().bottom();
    setMinimumSize(592, 373);
    resize(592, 373);
}

void TMuestraAsientos::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The layout has placed the grid already: what its rows leave over at
    // the bottom (a last row cut to a strip) goes below the buttons instead.
    layout()->activate();
    const int fila = Browse->verticalHeader()->defaultSectionSize();
    // From the grid's own height: its viewport may not be placed yet.
    QScrollBar* horizontal = Browse->horizontalScrollBar();
    // The leftover given to the margin last time is added back, so the height measured is the one
    // the grid would have without it. With 247 and rows of 20 the leftover is 7 and the grid
    // shrinks to 240; next time 240 + 7 is again 247, and nothing changes.
    const int alto = Browse->contentsRect().height() - Browse->horizontalHeader()->sizeHint().height()
        - (horizontal->isVisibleTo(Browse) ? horizontal->height() : 0) + sobrante_;
    const int sobra = fila > 0 && alto > fila ? alto % fila : 0;
    if (sobra != sobrante_) {
        sobrante_ = sobra;
        QMargins m = layout()->contentsMargins();
        m.setBottom(margenInferior_ + sobra);
        layout()->setContentsMargins(m);
        layout()->activate();
    }
}

void TMuestraAsientos::AjustaAPantalla()
{
    // Wide enough for the three columns at their widths, as tall as half the
    // screen, never beyond the screen the list opens on.
    const QFontMetrics fm = Browse->fontMetrics();
    const int columnas = fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 16 + fm.averageCharWidth() * 69 + 12
        + fm.horizontalAdvance(QStringLiteral("999.999.999,99")) + 16;
    const int deseado = columnas + Browse->verticalScrollBar()->sizeHint().width() + 2 * Browse->frameWidth()
        + layout()->contentsMargins().left() + layout()->contentsMargins().right() + 4;
    // Before its first showing the dialog may not be on its final screen yet, so the parent's
    // screen is preferred.
    QScreen* pantalla = parentWidget() ? parentWidget()->screen() : screen();
    const QRect libre = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    // The inner qMax keeps the upper limit from falling below the minimum on a small screen: 600
    // free gives 560, which is raised to the minimum of 592.
    const int ancho = qBound(minimumWidth(), deseado, qMax(minimumWidth(), libre.width() - 40));
    // With 1040 free the height is 693, two thirds of it, which lies between the minimum of 373
    // and the maximum of 980.
    const int alto = qBound(minimumHeight(), libre.height() * 2 / 3, qMax(minimumHeight(), libre.height() - 60));
    resize(ancho, alto);
}

void TMuestraAsientos::showEvent(QShowEvent* e)
{
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must neither resize nor reload. The fitting is done once, so a size chosen by the user lasts
    // through later openings.
    if (!e->spontaneous() && !ajustada_) {
        AjustaAPantalla();
        ajustada_ = true;
    }
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] { FormShow(); });
}

bool TMuestraAsientos::eventFilter(QObject* o, QEvent* e)
{
    if (o == Browse && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool fin = k->key() == Qt::Key_End, inicio = k->key() == Qt::Key_Home;
        if ((fin || inicio) && (k->modifiers() & Qt::ControlModifier)) {
            Protege([&] {
                if (fin)
                    modelo_->AlFinal();
                else
                    modelo_->AlPrincipio();
            });
            // The count is taken after the move, which may have replaced the whole window. At that
            // point the last fetched row is the last of the list, or row 0 is its first.
            if (modelo_->rowCount() > 0) {
                Browse->setCurrentIndex(modelo_->index(fin ? modelo_->rowCount() - 1 : 0, 0));
                if (fin)
                    Browse->scrollToBottom();
                else
                    Browse->scrollToTop();
            }
            // The event stops here; otherwise the grid would act on the same key again.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TMuestraAsientos::FormShow()
{
    // Two layouts: the general journal cannot add, so Consultar takes the
    // first place and Añadir is gone; a code list adds and Consultar moves
    // after Documento.
    auto* b = static_cast<QHBoxLayout*>(layout()->itemAt(1)->layout());
    const bool lista = !Operaciones.isEmpty();
    BtnAniadir->setVisible(lista);
    BtnAniadir->setEnabled(lista);
    BtnConsulta->setEnabled(true);
    // Taken out first, so the positions are the same on each opening. Without it the row is a
    // stretch, Añadir, Modificar, Borrar and Documento, numbered 0 to 4: place 5 is just after
    // Documento and place 1 just after the stretch.
    b->removeWidget(BtnConsulta);
    b->insertWidget(lista ? 5 : 1, BtnConsulta);
    CreaConsulta();
}

void TMuestraAsientos::CreaConsulta()
{
    // Opened without conditions, so a search made in an earlier opening does not carry over to
    // this one.
    modelo_->Abre(RutaDatos, {}, CodigosOperaciones(Operaciones));
    if (modelo_->rowCount() > 0)
        Browse->selectRow(0);
}

// Gives -1 only when the list is empty. With rows but none current it answers 0, so the buttons
// act on the first row in that case.
int TMuestraAsientos::FilaActual() const
{
    if (modelo_->rowCount() == 0)
        return -1;
    const int f = Browse->currentIndex().row();
    return f < 0 ? 0 : f;
}

// Selects an entry, fetching rows up to it if need be. One that is not in the list leads to the
// first fetched row, and callers rely on this by passing 0 or -1 when they have no entry to return
// to.
void TMuestraAsientos::SituaEn(long long registro)
{
    if (modelo_->rowCount() == 0)
        return;
    int f = modelo_->Alcanza(registro);
    if (f < 0)
        f = 0;
    Browse->selectRow(f);
    Browse->scrollTo(modelo_->index(f, 0));
}

// The rows are read again before looking for the entry, because a change of date may have moved it
// and a deletion may have removed it.
void TMuestraAsientos::reabreEn(long long registro)
{
    modelo_->Reabre();
    SituaEn(registro);
}

void TMuestraAsientos::BtnAniadirClick()
{
    if (EjercicioCerrado) {
        MuestraAviso(textoEjercicioCerrado());
        return;
    }
    long long r = 0;
    const QList<AbreFamilia> familias = FamiliasDe(NavegadorAsientos, Operaciones);
    // The closed-budget families cite an opening entry, asked first.
    long long cerrado = -1;
    const bool ingresos = Operaciones.contains(QLatin1String("PCDOI"));
    const bool gastos = Operaciones.contains(QLatin1String("PCDOG"));
    if (!familias.isEmpty() && (ingresos || gastos)) {
        QString titulo, lista;
        if (ingresos) {
            // Within PCDOI the letter decides what is cited: for D, S and A a pending refund
            // (PCDOIDA), for the others the opening of closed income (PCDOIAP).
            if (Subtipo == QLatin1String("D") || Subtipo == QLatin1String("S") || Subtipo == QLatin1String("A")) {
                titulo = QStringLiteral("Seleccione la Devolución Pendiente");
                lista = QStringLiteral("\"PCDOIDA\"");
            } else {
                titulo = QStringLiteral("Seleccione el Presupuesto Cerrado de Ingresos");
                lista = QStringLiteral("\"PCDOIAP\"");
            }
        } else {
            titulo = QStringLiteral("Seleccione el Presupuesto Cerrado de Gastos");
            lista = QStringLiteral("\"PCDOGAP\"");
        }
        // Without a picker the result is the same -1 as when nothing is chosen, and in both cases
        // no form is opened.
        cerrado = ServicioEligeCerrado() ? ServicioEligeCerrado()(titulo, lista) : -1;
        if (cerrado == -1) {
            reabreEn(r);
            return;
        }
    }
    for (const AbreFamilia& abre : familias) {
        PeticionFamilia p;
        p.modo = QStringLiteral("A");
        p.subtipo = Subtipo;
        p.cerrado = cerrado;
        abre(p);
        // The form leaves the number of the entry in the request. With several families the last
        // one wins, and that is the entry the list goes to.
        r = p.registro;
    }
    reabreEn(r);
}

void TMuestraAsientos::BtnModificarClick()
{
    const int fila = FilaActual();
    if (fila < 0)
        return;
    // Number, code and AFECTADO are taken before any form opens, because afterwards the list is
    // read again and this row may hold another entry.
    const long long r = modelo_->Registro(fila);
    const QString op = modelo_->Campo(fila, QStringLiteral("OPERACION"));
    const QString a0 = modelo_->Campo(fila, QStringLiteral("AFECTADO")).trimmed();
    // The letter comes from the entry's own code and not from the dialog's Subtipo, since the
    // general journal mixes codes of all kinds.
    const QString letra = SubtipoOperacion(op);
    if (op == QLatin1String("PCDOGAP")) {
        MuestraMensaje(QStringLiteral("Asiento de Apertura de Presupuestos Cerrados de Gasto"), TipoInformacion, BotonAceptar);
    } else if (op == QLatin1String("PCDOIAP") || op == QLatin1String("PCDOIDA")) {
        MuestraMensaje(QStringLiteral("Asiento de Apertura de Presupuestos Cerrados de Ingreso"), TipoInformacion, BotonAceptar);
    } else {
        for (const AbreFamilia& abre : FamiliasDe(NavegadorAsientos, op)) {
            PeticionFamilia p;
            p.modo = QStringLiteral("M");
            p.subtipo = letra;
            p.registro = r;
            abre(p);
        }
    }
    reabreEn(r);
    const int ahora = modelo_->FilaRegistro(r);
    // AFECTADO had a value before the form and is blank now, so the user is told. An entry that is
    // no longer in the list has no row to compare and gives no message.
    if (!a0.isEmpty() && ahora >= 0 && modelo_->Campo(ahora, QStringLiteral("AFECTADO")).trimmed().isEmpty())
        MuestraMensaje(QStringLiteral("El asiento ha sido excluido del G.F.A. al que pertenecía"), TipoInformacion, BotonAceptar);
}

void TMuestraAsientos::BtnBorrarClick()
{
    if (EjercicioCerrado) {
        MuestraAviso(textoEjercicioCerrado());
        return;
    }
    const int fila = FilaActual();
    if (fila < 0)
        return;
    const QString op = modelo_->Campo(fila, QStringLiteral("OPERACION"));
    if (esAperturaCerrados(op)) {
        MuestraMensaje(QStringLiteral("Asiento de Apertura de Presupuestos Cerrados"), TipoInformacion, BotonAceptar);
        return;
    }
    // The lock date guards the periods already reported: a deletion on or
    // before it is refused as a change is.
    const QDate bloqueo = fechaDe(FechaBloqueo);
    const QDate fecha = fechaDe(modelo_->FechaFila(fila));
    // With a lock date of 31/03/2024 an entry of that day is refused and one of 01/04/2024 goes
    // on. A blank or unreadable date on either side makes the test fail, and no lock is applied.
    if (bloqueo.isValid() && fecha.isValid() && fecha <= bloqueo) {
        MuestraAviso(QStringLiteral("Movimientos bloqueados por fecha"));
        return;
    }
    if (MuestraMensaje(QStringLiteral("¿Borrar el Asiento?"), TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return;
    BorraApunte(int(modelo_->Registro(fila)));
    // No entry has the number -1, so the selection goes to the first fetched row.
    reabreEn(-1);
}

void TMuestraAsientos::BtnDocumentoClick()
{
    int fila = FilaActual();
    if (fila < 0)
        return;
    const long long r = modelo_->Registro(fila);
    const QString op = modelo_->Campo(fila, QStringLiteral("OPERACION"));
    if (op == QLatin1String("PCDOIAP") || op == QLatin1String("PCDOGAP"))
        return;
    TDocupagos annex;
    annex.Registro = int(r);
    if (MuestraModal(&annex) == QDialog::Accepted)
        reabreEn(r);
    // The row is looked up again because the list may have been read anew. Printing follows
    // whether or not the annex was accepted, as long as the entry is still among the fetched rows.
    fila = modelo_->FilaRegistro(r);
    if (fila >= 0)
        imprimeDocumentos(fila);
}

// Chooses the printing services by code. tiene matches a whole family by part of the code and es a
// single code; the tests are independent, so several can apply. PCTEGPO prints the current payment
// and then the transfer order, while PCTEGRO prints only the payment. A code that matches none
// prints nothing.
void TMuestraAsientos::imprimeDocumentos(int fila)
{
    const int r = int(modelo_->Registro(fila));
    const QString op = modelo_->Campo(fila, QStringLiteral("OPERACION"));
    auto tiene = [&](const char* s) { return op.contains(QLatin1String(s)); };
    auto es = [&](const char* s) { return op == QLatin1String(s); };
    auto transferencia = [&] {
        if (ServicioImprimeOrdenTransferencia())
            ServicioImprimeOrdenTransferencia()(r, BuscaCCCTercero(modelo_->Campo(fila, QStringLiteral("TERCERO"))),
                                                modelo_->Campo(fila, QStringLiteral("TESORERIA")),
                                                modelo_->Campo(fila, QStringLiteral("TIPOPAGO")));
    };
    // A service that has not been set is passed over without a message.
    auto uno = [&](Servicio<void(int)>& s) { if (s) s(r); };
    auto ingreso = [&](Servicio<void(int, bool)>& s) { if (s) s(r, false); };
    if (tiene("PCTEI"))
        ingreso(ServicioImprimeIngresoCorriente());
    if (tiene("PCDOI") && !es("PCDOIAP"))
        ingreso(ServicioImprimeIngresoCerrados());
    if (tiene("NPI"))
        ingreso(ServicioImprimeIngresoNP());
    if (tiene("PCTEG")) {
        uno(ServicioImprimePagoCorriente());
        if (es("PCTEGAM") || es("PCTEGPO") || es("PCTEGRP") || es("PCTEGPD"))
            transferencia();
    }
    if (tiene("PCDOG") && !es("PCDOGAP")) {
        uno(ServicioImprimePagoCerrados());
        if (es("PCDOGPO"))
            transferencia();
    }
    if (tiene("NPG")) {
        uno(ServicioImprimePagoNP());
        transferencia();
    }
    if (tiene("NPPADEU")) {
        uno(ServicioImprimePagoNP());
        transferencia();
    }
    if (tiene("NPPAIVA"))
        uno(ServicioImprimePagoNP());
    if (tiene("NPLQIVA"))
        uno(ServicioImprimeLiquidacionIVA());
    if (tiene("MC"))
        uno(ServicioImprimeModificacionCredito());
    if (tiene("NPMVINT"))
        uno(ServicioImprimeMovimientoInterno());
    if (tiene("NPMODIF"))
        uno(ServicioImprimePagoNP());
}

void TMuestraAsientos::BtnConsultaClick()
{
    if (MuestraModal(GeneraConsultas.get()) != QDialog::Accepted)
        return;
    // A copy, so the date condition added below does not pile up in the search form from one
    // search to the next.
    std::vector<CondicionConsulta> c = GeneraConsultas->ParteSql;
    const QString fecha = GeneraConsultas->TextoFecha();
    // This is what a date mask with no digits leaves after trimming: only the inner blanks between
    // the bars remain. It means that no date was asked for.
    if (fecha.trimmed() != QLatin1String("/  /")) {
        const QDate d = fechaDe(fecha);
        // A date typed but not complete: the list stays as it was.
        if (!d.isValid()) {
            MuestraAviso(QStringLiteral("Fecha no válida"));
            return;
        }
        // The search is for a single day, so the same date serves as both ends.
        c.push_back({QStringLiteral("FECHAA BETWEEN ? AND ?"), {d, d}});
    }
    // Cancelled, the list stays as it was.
    if (!modelo_->Abre(RutaDatos, c, CodigosOperaciones(Operaciones)))
        return;
    if (modelo_->rowCount() > 0)
        Browse->selectRow(0);
}

// ---------------------------------------------------------------------------
// Menu configurations

const std::vector<ConfiguracionAsientos>& ConfiguracionesAsientos()
{
    // Each row holds the command name, the quoted codes, the window title and the letter. The last
    // one has no codes, which FormShow takes as the general journal, and a null letter, which
    // leaves Subtipo untouched; an empty or blank letter is assigned like any other.
    static const std::vector<ConfiguracionAsientos> c = {
        {"MnApuntesdeGastoClick", "\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "Gastos de Presupuesto Corriente", "G"},
        {"AnexoMultiaplicacionGastoClick", "\"PCTEGAM\"", "Anexo Multiaplicación de Gastos de Presupuesto Corriente", " "},
        {"AnulacindeObligaciones1Click", "\"PCTEGAO\"", "Anulación de Obligaciones de Presupuesto Corriente", "A"},
        {"ReintegrosdeGastoClick", "\"PCTEGRE\"", "Reintegro de Gastos de Presupuesto Corriente", "R"},
        {"MnCompromisosdeGastosClick", "\"PCTEGCO\"", "Compromisos de Gasto de Presupuesto Corriente", "C"},
        {"MnAnulaciondeCompromisosClick", "\"PCTEGAC\"", "Anulación de Compromisos de Gasto de Presupuesto Corriente", "D"},
        {"AplicacionDefinitiva1Click", "\"PCTEGAD\"", "Presupuesto Corriente. Aplicación Definitiva de Gastos", " "},
        {"AnticipodeFondos2Click", "\"NPGPAAF\"", "Gasto Pendiente de Aplicación. Anticipo de Fondos", "G"},
        {"Reintegrodefondos1Click", "\"NPGPARF\"", "Gasto Pendiente de Aplicación. Reintegro de Fondos", "R"},
        {"ModificacindeSaldos1Click", "\"NPGPAMS\"", "Gastos Pendiente de Aplicación. Modificación de Saldos", "M"},
        {"ModificaciondecreditoClick", "\"MCMCRTE\",\"MCMCNMI\",\"MCMCAMC\",\"MCMCGCI\"", "Modificaciones de Créditos ", " "},
        {"TransferenciasdeCreditoClick", "\"MCTRFCR\"", "Modificación de Créditos por Transferencia de Créditos", " "},
        {"BajasporAnulacionClick", "\"MCBAJAS\"", "Modificación de Créditos. Bajas por Anulación", " "},
        {"MnApuntesdeingresosClick", "\"PCTEIRD\",\"PCTEICD\",\"PCTEIRC\"", "Ingresos de Presupuesto Corriente", "I"},
        {"AnexoMultiaplicacionIngresosClick", "\"PCTEIAM\"", "Anexo Multiaplicación de Ingresos de Presupuesto Corriente", " "},
        {"BajasdeDerechos2Click", "\"PCTEIBD\"", "Bajas de Derechos de Presupuesto Corriente", "B"},
        {"DevolucindeIngresos2Click", "\"PCTEIDR\",\"PCTEIDP\",\"PCTEIDV\"", "Devolución de Derechos de Presupuesto Corriente", "D"},
        {"AnulacindeDevoluciones3Click", "\"PCTEIDA\"", "Anulación de Devoluciones de Presupuesto Corriente", "A"},
        {"AplicacinDefinitiva1Click", "\"PCTEIAD\"", "Presupuesto Corriente. Aplicación Definitiva de Ingresos", " "},
        {"IngresodeFondos1Click", "\"NPIPAIF\"", "Ingreso Pendiente de Aplicación. Ingreso de Fondos", "I"},
        {"ModificacindeSaldosPtesdeAplicacion1Click", "\"NPIPAMS\"", "Ingresos Pendiente de Aplicación. Modificación de Saldos", "N"},
        {"MnPagodeObligacionesClick", "\"PCDOGPO\"", "Presupuestos Cerrados de Gastos. Pago de Obligaciones", "G"},
        {"MnRectificaciondeSaldosClick", "\"PCDOGRS\"", "Presupuestos Cerrados de Gastos. Rectificación de Saldos", "R"},
        {"MnBajasdeObligacionesClick", "\"PCDOGBO\"", "Presupuestos Cerrados de Gastos. Baja de Obligaciones", "B"},
        {"RecaudaciondeDerechos3Click", "\"PCDOIRD\"", "Presupuestos Cerrados de Ingresos. Recaudación de Derechos.", "I"},
        {"Rectificaciones2Click", "\"PCDOIRS\"", "Presupuestos Cerrados de Ingresos. Rectificación de Saldos.", "R"},
        {"BajasdeDerechosPendientes2Click", "\"PCDOIBD\"", "Presupuestos Cerrados de Ingresos. Baja de Derechos.", "B"},
        {"DevolucionEfectivadeingresos1Click", "\"PCDOIDE\"", "Presupuestos Cerrados de Ingresos. Devolución Efectiva de Derechos.", "D"},
        {"RectificacindeSaldosdeDevolucionesPendientes2Click", "\"PCDOIDS\"", "Presupuestos Cerrados de Ingresos. Rectificación de Saldos de Devoluciones.", "S"},
        {"AnulacindeDevoluciones4Click", "\"PCDOIDB\"", "Presupuestos Cerrados de Ingresos. Anulación de Saldos de Devoluciones.", "A"},
        {"PagoNoPresupuestario2Click", "\"NPGASTO\"", "Pagos No Presupuestarios.", "G"},
        {"IngresoNoPresupuestario2Click", "\"NPINGRE\"", "Ingresos No Presupuestarios.", "I"},
        {"RectificacionSaldosNP1Click", "\"NPMODIF\"", "Modificación de Saldos No Presupuestarios.", ""},
        {"LiquidacinIVA2Click", "\"NPLQIVA\"", "Liquidación del I.V.A.", ""},
        {"CobrodelIVA2Click", "\"NPINIVA\"", "Ingreso del I.V.A.", "I"},
        {"PagodelI2Click", "\"NPPAIVA\"", "Pago del I.V.A.", "G"},
        {"MovimientoInternodeTesorera2Click", "\"NPMVINT\"", "Movimiento Interno de Tesorería", ""},
        {"mnApuntesGastoDeudaClick", "\"PCTEGPD\"", "Gastos Presupuestarios por Operaciones de Deuda", "P"},
        {"mnReintegroGastoDeudaClick", "\"PCTEGRD\"", "Reintegros de Gastos Presupuestarios por Operaciones de Deuda", "R"},
        {"mnIngresoNPDeudaClick", "\"NPINDEU\"", "Ingresos No Presupuestarios por Operaciones de Deuda", "I"},
        {"mnPagoNPDeudaClick", "\"NPPADEU\"", "Pagos No Presupuestarios por Operaciones de Deuda", "G"},
        {"MnDiarioGeneralClick", "", "Diario General", nullptr},
    };
    return c;
}

// Tells whether a configuration can be used. The general journal, with no codes, always can; the
// others need at least one form registered for their codes.
bool ConfiguracionDisponible(const QString& Operaciones)
{
    if (Operaciones.isEmpty())
        return true;
    if (FamiliasDe(NavegadorAsientos, Operaciones).isEmpty())
        return false;
    // The closed-budget entries cannot be added without their picker.
    if (Operaciones.contains(QLatin1String("PCDO")) && !ServicioEligeCerrado())
        return false;
    return true;
}

void AbreMuestraAsientos(const QString& Operaciones, const QString& Titulo, const QString* Subtipo)
{
    // These must be set before the dialog is shown, because showing it runs FormShow, which reads
    // Operaciones to arrange the buttons and open the list.
    MuestraAsientos->Operaciones = Operaciones;
    MuestraAsientos->setWindowTitle(Titulo);
    if (Subtipo)
        MuestraAsientos->Subtipo = *Subtipo;
    MuestraModal(MuestraAsientos.get());
}

namespace {

// The initialiser of this constant does the work: it runs once while the program's static objects
// are set up and registers one command per configuration. The value itself only gives the
// initialiser something to fill.
const bool comandos = [] {
    for (const ConfiguracionAsientos& c : ConfiguracionesAsientos()) {
        const QString ops = QString::fromLatin1(c.operaciones);
        const QString titulo = QString::fromUtf8(c.titulo);
        const bool conLetra = c.subtipo != nullptr;
        const QString letra = conLetra ? QString::fromLatin1(c.subtipo) : QString();
        RegistraComando(QString::fromLatin1(c.manejador),
                        [ops, titulo, conLetra, letra] { AbreMuestraAsientos(ops, titulo, conLetra ? &letra : nullptr); },
                        [ops] { return ConfiguracionDisponible(ops); });
    }
    return true;
}();

} // namespace

// Defines an accessor to a service slot. The static inside the function is created on the first
// call, so other files can fill it during their own static set-up whatever the order. It returns a
// reference, so whoever assigns the service and whoever calls it share the same object.
#define TM_SERVICIO_ASIENTOS(nombre, firma) \
    Servicio<firma>& nombre()               \
    {                                       \
        static Servicio<firma> s;           \
        return s;                           \
    }

// Slots for the printing services, to be tested before each call. The int they all take is the
// entry number; imprimeDocumentos passes false for the bool of the income ones, and gives the
// transfer order the third party's account, the TESORERIA and the TIPOPAGO as well.
TM_SERVICIO_ASIENTOS(ServicioImprimeIngresoCorriente, void(int, bool))
TM_SERVICIO_ASIENTOS(ServicioImprimeIngresoCerrados, void(int, bool))
TM_SERVICIO_ASIENTOS(ServicioImprimeIngresoNP, void(int, bool))
TM_SERVICIO_ASIENTOS(ServicioImprimePagoCorriente, void(int))
TM_SERVICIO_ASIENTOS(ServicioImprimePagoCerrados, void(int))
TM_SERVICIO_ASIENTOS(ServicioImprimePagoNP, void(int))
TM_SERVICIO_ASIENTOS(ServicioImprimeModificacionCredito, void(int))
TM_SERVICIO_ASIENTOS(ServicioImprimeLiquidacionIVA, void(int))
TM_SERVICIO_ASIENTOS(ServicioImprimeMovimientoInterno, void(int))
TM_SERVICIO_ASIENTOS(ServicioImprimeOrdenTransferencia, void(int, const QString&, const QString&, const QString&))
