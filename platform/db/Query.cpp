/*
 * Runs one SQL statement through the session of a folder and walks its rows. A result starts as a
 * live statement stepped forward; going backwards or to the end copies all rows into memory, and
 * the cursor moves over that copy from then on. The session may take the statement back at any
 * row, in which case the next read runs it again and steps to the same position. Values are bound
 * before opening or executing and survive both, but changing the SQL drops them. Column reads pass
 * through one cell accessor that hides which of the two forms is in use, and sort keys copy cells
 * so that they outlast the row.
 */
#include "platform/db/Query.h"
#include "platform/db/Cells.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/values/Errores.h"
#include <QHash>
#include <QStringEncoder>
#include <sqlite3.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace db {

using detail::Cell;
using detail::Session;

namespace {

// What is known of a result column, copied from the statement at opening so that it remains usable
// after the statement has been released.
struct QCol {
    QString name;
    QString table;       // table the column comes from, for messages
    QString origin;      // its name there
    FieldType type = FieldType::Memo;
    bool typed = false;  // false for computed columns
};

// SQLite returns a null pointer for a name that does not exist, such as the table of a computed
// column; it becomes an empty text.
QString u8(const char* s) { return QString::fromUtf8(s ? s : ""); }

} // namespace

// The session holds this object by address as a client. It lives behind the query's pointer, so
// moving a Query does not change that address.
struct Query::Impl final : detail::Client {
    QString folder, sql;
    std::shared_ptr<Session> s;
    bool registered = false;
    sqlite3_stmt* st = nullptr;
    QStringList schemas;

    // "?" values by position - 1 (a statement run per row of a long lot binds
    // them without a tree of nodes); badPos keeps a position below 1.
    std::vector<std::optional<Value>> posBinds;
    // The value 1 means that no bad position was given.
    int badPos = 1;
    std::vector<std::pair<QString, Value>> namedBinds;
    // Where addBind() puts its value: one past the highest position bound so far.
    int nextPos = 1;

    bool open = false;
    // True while rows come from the statement; false once they have been copied into `rows`.
    bool live = false;
    // The statement stands on a row whose columns can be read.
    bool onRow = false;
    bool eofF = true, bofF = true;
    bool emptyResult = true;
    // Counted from 0; resume() steps this many rows to get back to the same place.
    long long rowIndex = 0;
    bool needResume = false;
    unsigned faults0 = 0;   // of mapped files cut short, as the statement started

    // From here on `rows` and `mpos` are the cursor and the statement is no longer stepped. `mpos`
    // may equal the number of rows, which is the place after the last one.
    bool materialised = false;
    std::vector<std::vector<Value>> rows;
    long long mpos = 0;

    QString rowColumn, rowPhrase;      // nameRowsBy()

    std::vector<QCol> cols;
    QHash<QString, int> byName;        // upper-case names
    QHash<QByteArray, int> byLatin;    // the same, for names given as literals
    mutable QByteArray scratch;
    mutable std::vector<QByteArray> utf8;   // asUtf8 of values not stored as text, per column

    ~Impl() override
    {
        // Finalizing comes first, while the session is still held, so that the statement can go
        // back to its cache.
        finalize();
        if (s && registered)
            s->removeClient(this);
    }

    QString label() const { return schemas.isEmpty() ? QString() : schemas.first(); }

    // ---- Client ----
    bool usesSchema(const QString& sch) const override { return st && schemas.contains(sch); }
    // Stricter than usesSchema(): a closed query may keep a prepared statement on the file without
    // having a result open on it.
    bool inUse(const QString& sch) const override { return open && schemas.contains(sch); }
    void release() override
    {
        if (!st)
            return;
        // Only a live cursor on a row has a place to return to; a result copied to memory goes on
        // without its statement.
        if (open && live && onRow)
            needResume = true;
        finalize();
    }
    // The session is the one ending the link here, so the query drops its side without calling
    // removeClient(). The cursor counts as closed, and the next use looks for a session again.
    void sessionClosed() override
    {
        finalize();
        open = false;
        needResume = false;
        registered = false;
        s.reset();
    }

    // With an open session the statement is handed to its cache under the SQL text; otherwise it
    // is destroyed. Either way the query no longer owns it.
    void finalize()
    {
        if (st && s && s->isOpen()) {
            // Its texts point into this query's buffers.
            sqlite3_clear_bindings(st);
            s->putCached(sql.toUtf8(), st, schemas);
        }
        else if (st)
            sqlite3_finalize(st);
        st = nullptr;
    }

    void ensureSession()
    {
        if (s && s->isOpen())
            return;
        // The old session has closed, so the query leaves its client list before joining the new
        // one's.
        if (s && registered)
            s->removeClient(this);
        registered = false;
        s = Session::get(folder);
        s->addClient(this);
        registered = true;
    }

    void ensureStmt()
    {
        if (sql.trimmed().isEmpty())
            throw DbError(ErrorKind::Other, QStringLiteral("La consulta no tiene ninguna sentencia SQL."));
        ensureSession();
        if (!st)
            st = s->prepareUser(sql, &schemas);
        // Done at each run, also when the statement was already prepared.
        for (const QString& sc : std::as_const(schemas))
            s->touch(sc);
    }

    // Text values bound from buffers of the query's own, kept until the next
    // binding (the engine reads a bound value while the statement runs): a
    // statement run per row of a long lot copies each text once, not thrice.
    std::vector<QByteArray> textos;
    std::vector<char> ligados;   // which parameters a run has bound

    // `p` counts from 1, and applyBinds() must have sized `textos` to reach it. Only text is bound
    // by reference; other kinds go to the common binding.
    void bindeaQuieto(sqlite3_stmt* t, int p, const Value& v, bool quieto)
    {
        if (!quieto || v.kind() != Value::Kind::Text) {
            detail::bindValue(t, p, v);
            return;
        }
        QByteArray& b = textos[size_t(p) - 1];
        // Through a view: QString::utf16() copies a literal's text to end it.
        const int n = detail::utf8Into(b, QStringView(v.text()));
        // SQLITE_STATIC makes the engine read our buffer without copying it, so the buffer must
        // stay unchanged until the bindings are cleared or replaced.
        if (sqlite3_bind_text(t, p, b.constData(), n, SQLITE_STATIC) != SQLITE_OK)
            detail::bindValue(t, p, v);
    }

    // `quieto` false for a statement other than the query's own (the count
    // of recordCount): its texts are copied, the buffers stay the cursor's.
    void applyBinds(sqlite3_stmt* t, bool quieto = true)
    {
        // Values of an earlier run are cleared first. Positions are bound next and names after
        // them, so a name wins over a position for the same parameter; a value without a
        // parameter, or a parameter without a value, is an error.
        sqlite3_clear_bindings(t);
        const int n = sqlite3_bind_parameter_count(t);
        if (textos.size() < size_t(n))
            textos.resize(size_t(n));
        std::vector<char>& bound = ligados;
        // One entry more than there are parameters, since they are numbered from 1.
        bound.assign(size_t(n) + 1, 0);
        if (badPos < 1)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("La consulta no tiene el parámetro número %1.").arg(badPos), label());
        for (size_t i = 0; i < posBinds.size(); ++i) {
            // A gap left by binding, say, only position 3. It is reported below unless a name
            // fills it.
            if (!posBinds[i])
                continue;
            const int p = int(i) + 1;
            if (p > n)
                throw DbError(ErrorKind::Other,
                              QStringLiteral("La consulta no tiene el parámetro número %1.").arg(p), label());
            bindeaQuieto(t, p, *posBinds[i], quieto);
            bound[size_t(p)] = 1;
        }
        for (const auto& [name, v] : namedBinds) {
            // A name may come without its prefix: "id" is looked up as ":id", while "@id" and
            // "$id" stay as they are.
            QString key = name.trimmed();
            if (!key.startsWith(':') && !key.startsWith('@') && !key.startsWith('$'))
                key.prepend(':');
            const int i = sqlite3_bind_parameter_index(t, key.toUtf8().constData());
            if (i == 0)
                throw DbError(ErrorKind::Other,
                              QStringLiteral("La consulta no tiene el parámetro %1.").arg(key), label());
            detail::bindValue(t, i, v);
            bound[size_t(i)] = 1;
        }
        // SQLite would quietly read an unbound parameter as NULL, so a forgotten value is turned
        // into an error here.
        for (int i = 1; i <= n; ++i)
            if (!bound[size_t(i)]) {
                const char* nm = sqlite3_bind_parameter_name(t, i);
                throw DbError(ErrorKind::Other,
                              QStringLiteral("Falta el valor del parámetro %1 de la consulta.")
                                  .arg(nm ? u8(nm) : QString::number(i)),
                              label());
            }
    }

    // Fills the column list and its lookup tables. When two columns share a name, the first one
    // keeps it; the other can still be reached by index or as TABLE.COLUMN.
    void readCols()
    {
        cols.clear();
        byName.clear();
        byLatin.clear();
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            QCol c;
            c.name = u8(sqlite3_column_name(st, i));
            // Null for an expression, which leaves the column untyped.
            const char* decl = sqlite3_column_decltype(st, i);
            c.typed = decl != nullptr;
            if (decl)
                c.type = detail::parseDeclType(u8(decl)).type;
            c.table = u8(sqlite3_column_table_name(st, i)).toUpper();
            c.origin = u8(sqlite3_column_origin_name(st, i));
            if (c.origin.isEmpty())
                c.origin = c.name;
            const QString up = c.name.toUpper();
            if (!byName.contains(up)) {
                byName.insert(up, i);
                byLatin.insert(up.toUtf8(), i);
            }
            // Lets a caller ask for "ASIENTOS.FECHA" even when the column was given another name
            // in the SELECT. Only `byName` holds these forms.
            if (!c.table.isEmpty()) {
                const QString q = c.table + '.' + c.origin.toUpper();
                if (!byName.contains(q))
                    byName.insert(q, i);
            }
            cols.push_back(c);
        }
    }

    // Relies on failCode() to throw. The error passes through here so that the statement is reset
    // and no longer counts as being on a row when the caller sees it.
    [[noreturn]] void failStep(int rc)
    {
        try {
            s->failCode(rc, label());
        } catch (...) {
            if (st)
                sqlite3_reset(st);
            onRow = false;
            throw;
        }
    }

    // After a step that gave a row or the end: a page lost meanwhile from a
    // file the statement reads fails it (Session::checkMapped).
    void checkStep()
    {
        // Comparing a counter is all this costs per row; the files are checked only if it moved
        // since the statement started.
        if (Session::mappedFaultsNow() != faults0 && !schemas.isEmpty()) [[unlikely]] {
            try {
                s->checkMapped(faults0, schemas, label());
            } catch (...) {
                if (st)
                    sqlite3_reset(st);
                onRow = false;
                throw;
            }
        }
    }

    // Runs the statement from the start; true when positioned on a first row.
    bool start()
    {
        ensureStmt();
        // The reset must precede the binding, because SQLite refuses new values on a statement
        // that is part-way through.
        sqlite3_reset(st);
        applyBinds(st);
        // Taken before the first step, so that a page lost during that step is noticed.
        faults0 = Session::mappedFaultsNow();
        const int rc = sqlite3_step(st);
        rowIndex = 0;
        if (rc == SQLITE_ROW) {
            onRow = true;
            checkStep();
            return true;
        }
        onRow = false;
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            failStep(rc);
        checkStep();
        return false;
    }

    // Called before the live statement is used. Normally it returns at once; after a release it
    // prepares the statement again and, if the cursor was on a row, goes back to it.
    void resume()
    {
        if (!needResume && st)
            return;
        const long long target = rowIndex;
        // Saved now because the flag is cleared before the statement runs.
        const bool wasOnRow = needResume || onRow;
        needResume = false;
        if (!wasOnRow) {
            ensureStmt();
            return;
        }
        // The statement was released while walking: run it again to the same row.
        if (!start())
            return;
        // Having been on row 4, start() stands on row 0 and four more steps follow. The place is
        // found by counting, so rows added or removed meanwhile can shift what is read.
        while (rowIndex < target) {
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_ROW) {
                // There are fewer rows than before: the cursor ends up past the last one.
                onRow = false;
                eofF = true;
                sqlite3_reset(st);
                if (rc != SQLITE_DONE)
                    failStep(rc);
                checkStep();
                return;
            }
            ++rowIndex;
        }
        checkStep();
    }

    // Runs the statement again from its first row and copies each one, so the whole result must
    // fit in memory. A second call costs nothing until the result is closed.
    void materialise()
    {
        if (materialised)
            return;
        requireOpen();
        const bool wasOnRow = onRow || needResume;
        // Saved because start() sets the index back to 0.
        const long long at = rowIndex;
        needResume = false;
        rows.clear();
        if (start()) {
            const int n = int(cols.size());
            int rc;
            do {
                std::vector<Value> row;
                row.reserve(size_t(n));
                for (int i = 0; i < n; ++i)
                    row.push_back(detail::valueOfCell(detail::cellOf(st, i)));
                rows.push_back(std::move(row));
            } while ((rc = sqlite3_step(st)) == SQLITE_ROW);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                failStep(rc);
            checkStep();
        }
        onRow = false;
        materialised = true;
        // With this cleared, a release by the session no longer asks for a resume.
        live = false;
        // A cursor on row 2 of 5 stays at 2; one already past the end goes to 5, from where
        // prior() reaches row 4, the last.
        mpos = wasOnRow ? std::min<long long>(at, (long long)rows.size()) : (long long)rows.size();
    }

    void requireOpen() const
    {
        if (!open)
            throw DbError(ErrorKind::Other, QStringLiteral("La consulta no está abierta."), label());
    }

    // The one way to a column's value in either form of the cursor. A wrong index throws, while a
    // closed query or a cursor off any row gives an empty cell.
    Cell cellAt(int i) const
    {
        if (i < 0 || i >= int(cols.size()))
            throw NoSuchColumnError(QStringLiteral("La consulta no tiene el campo número %1.").arg(i + 1));
        if (!open)
            return Cell();
        if (materialised) {
            if (mpos < 0 || mpos >= (long long)rows.size())
                return Cell();
            return detail::cellOf(rows[size_t(mpos)][size_t(i)], scratch);
        }
        // Reading is const to callers, but it may have to run a released statement again.
        auto* self = const_cast<Impl*>(this);
        self->resume();
        if (!onRow)
            return Cell();
        return detail::cellOf(st, i);
    }
    detail::Origin origin(int i) const { return {&cols[i].table, &cols[i].origin, cols[i].type, cols[i].typed}; }

    // Reads a value; a conversion error names the row when asked to.
    template <class F>
    auto read(int i, F&& f) const
    {
        if (rowColumn.isEmpty())
            return f(cellAt(i), origin(i));
        try {
            return f(cellAt(i), origin(i));
        } catch (const ErrorConversion& e) {
            // If the naming column is not in this result, the first error goes up unchanged.
            const int k = findField(rowColumn);
            if (k < 0)
                throw;
            // The row goes inside the sentence: "Valor incorrecto." with the phrase "asiento %1"
            // and key 12 becomes "Valor incorrecto (asiento 12)."
            QString m = e.mensaje();
            if (m.endsWith(QLatin1Char('.')))
                m.chop(1);
            throw ErrorConversion(m + QStringLiteral(" (") + rowPhrase.arg(detail::cellString(cellAt(k), origin(k)))
                                  + QStringLiteral(")."));
        }
    }

    int findField(const QString& name) const
    {
        // The name is tried as given first, so one already in upper case avoids the trimming and
        // conversion.
        auto it = byName.constFind(name);
        if (it == byName.constEnd())
            it = byName.constFind(name.trimmed().toUpper());
        return it == byName.constEnd() ? -1 : it.value();
    }
    int findField(FieldName name) const
    {
        if (name.isLatin()) {
            // Looks up the literal's own bytes without copying them. It matches only upper-case
            // plain names; the rest fall through to the general search.
            auto it = byLatin.constFind(QByteArray::fromRawData(name.latin(), name.latinSize()));
            if (it != byLatin.constEnd())
                return it.value();
        }
        return findField(name.toString());
    }
    int field(FieldName name) const
    {
        const int i = findField(name);
        if (i < 0)
            throw NoSuchColumnError(QStringLiteral("No existe el campo %1 en la consulta.").arg(name.toString()), label());
        return i;
    }

    // The statement is reset, not finalized, and the columns and bindings stay, so opening again
    // needs no new preparation.
    void closeResult()
    {
        if (st)
            sqlite3_reset(st);
        open = false;
        live = false;
        onRow = false;
        needResume = false;
        materialised = false;
        rows.clear();
        eofF = bofF = true;
    }
};

Query::Query() : d(std::make_unique<Impl>()) {}

Query::Query(const QString& folder, const QString& sql) : d(std::make_unique<Impl>())
{
    d->folder = folder;
    d->sql = sql;
}

Query::~Query() = default;
// A Query that has been moved from has no Impl, so it may only be destroyed or assigned to.
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;

// The order matters: the statement returns to the old session's cache, then the query leaves its
// client list, and only then is the session let go. The SQL and the bound values are kept.
void Query::setFolder(const QString& folder)
{
    d->closeResult();
    d->finalize();
    if (d->s && d->registered)
        d->s->removeClient(d.get());
    d->registered = false;
    d->s.reset();
    d->folder = folder;
}

void Query::setSql(const QString& sql)
{
    d->closeResult();
    // Must come before the SQL changes, since finalize() files the statement in the cache under
    // the current text.
    d->finalize();
    d->schemas.clear();
    d->sql = sql;
    clearBindings();
}

QString Query::sql() const { return d->sql; }

void Query::bind(int position, const Value& v) { bind(position, Value(v)); }

void Query::bind(int position, Value&& v)
{
    // A position below 1 is not reported here but when the statement runs; the lowest one given is
    // the one named in the message.
    if (position < 1) {
        d->badPos = std::min(d->badPos, position);
        return;
    }
    if (size_t(position) > d->posBinds.size())
        d->posBinds.resize(size_t(position));
    d->posBinds[size_t(position) - 1] = std::move(v);
    // After bind(3, ...), addBind() goes to position 4; binding a lower one later does not move it
    // back.
    d->nextPos = std::max(d->nextPos, position + 1);
}

void Query::bind(const QString& name, const Value& v)
{
    // Names are compared as written, so "id" and ":id" make two entries; both reach the same
    // parameter and the one added later wins.
    for (auto& [n, val] : d->namedBinds)
        if (n == name) {
            val = v;
            return;
        }
    d->namedBinds.emplace_back(name, v);
}

void Query::addBind(const Value& v) { bind(d->nextPos, v); }

void Query::clearBindings()
{
    d->posBinds.clear();
    d->badPos = 1;
    d->namedBinds.clear();
    d->nextPos = 1;
}

void Query::open()
{
    Impl& q = *d;
    q.closeResult();
    q.ensureStmt();
    // Tested before the first step, so a statement that returns no rows is refused without having
    // been run.
    if (sqlite3_column_count(q.st) == 0)
        throw DbError(ErrorKind::Other, QStringLiteral("La sentencia no devuelve filas; ejecútela con exec()."),
                      q.label());
    q.readCols();
    q.open = true;
    q.live = true;
    try {
        q.emptyResult = !q.start();
    } catch (...) {
        q.open = false;
        throw;
    }
    q.bofF = true;
    q.eofF = q.emptyResult;
}

// Runs the statement to its end in one go and returns the number of rows it changed.
int Query::exec()
{
    Impl& q = *d;
    q.closeResult();
    q.ensureStmt();
    sqlite3_reset(q.st);
    q.applyBinds(q.st);
    q.faults0 = Session::mappedFaultsNow();
    // Outside a transaction the statement commits as it ends, before a page
    // it read from a file cut short could fail it: the commit checks first.
    int rc;
    {
        // Gives the session the starting fault count while a writing statement runs outside a
        // transaction. The destructor takes the pointer back on an exception too, as it points
        // into this query.
        struct Guarded {
            Session& s;
            Guarded(Session& s, const unsigned* since) : s(s) { s.autocommitSince = since; }
            ~Guarded() { s.autocommitSince = nullptr; }
        } guarded(*q.s, q.s->txDepth == 0 && !sqlite3_stmt_readonly(q.st) ? &q.faults0 : nullptr);
        // Rows the statement may give are thrown away; it has to be stepped to the end to take
        // full effect.
        while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
        }
    }
    // Run whole here: a file that lost a page meanwhile was read by it, named
    // to the authorizer or not (a copy of a whole table is not). Said before
    // the error of the commit that refused it.
    if (Session::mappedFaultsNow() != q.faults0) [[unlikely]] {
        try {
            q.s->checkMapped(q.faults0, {}, q.label());
        } catch (...) {
            sqlite3_reset(q.st);
            throw;
        }
    }
    if (rc != SQLITE_DONE)
        q.failStep(rc);
    sqlite3_reset(q.st);
    // SQLite's count belongs to the last INSERT, UPDATE or DELETE, so a statement of another kind,
    // such as CREATE, returns the earlier figure.
    return int(sqlite3_changes64(q.s->db()));
}

// The column is looked up only when a conversion fails, so a wrong name here raises no error. The
// phrase needs a %1 for the value.
void Query::nameRowsBy(FieldName column, const QString& phrase)
{
    d->rowColumn = column.toString().trimmed().toUpper();
    d->rowPhrase = phrase;
}

void Query::close() { d->closeResult(); }
bool Query::isOpen() const { return d->open; }

void Query::first()
{
    Impl& q = *d;
    q.requireOpen();
    if (q.materialised) {
        q.mpos = 0;
        q.bofF = true;
        q.eofF = q.rows.empty();
        return;
    }
    // The live statement runs again from the start, so there is nothing left to resume, and the
    // rows may reflect later changes.
    q.needResume = false;
    q.bofF = true;
    q.eofF = !q.start();
}

void Query::next()
{
    Impl& q = *d;
    q.requireOpen();
    if (q.materialised) {
        if (q.mpos + 1 < (long long)q.rows.size()) {
            ++q.mpos;
            q.bofF = false;
        } else {
            q.eofF = true;
        }
        return;
    }
    // A released statement is brought back to the current row first; the step below then moves on
    // from there.
    q.resume();
    if (!q.onRow) {
        q.eofF = true;
        return;
    }
    const int rc = sqlite3_step(q.st);
    if (rc == SQLITE_ROW) {
        ++q.rowIndex;
        q.bofF = false;
        q.checkStep();
        return;
    }
    // The cursor is put at the end before any error is raised, so a loop that catches it and tests
    // eof() does not go on.
    q.onRow = false;
    q.eofF = true;
    q.bofF = false;
    sqlite3_reset(q.st);   // frees the read lock at once
    if (rc != SQLITE_DONE)
        q.failStep(rc);
    q.checkStep();
}

// The first call copies the whole result into memory, because SQLite steps only forwards.
void Query::prior()
{
    Impl& q = *d;
    q.materialise();
    if (q.rows.empty()) {
        q.bofF = q.eofF = true;
        return;
    }
    if (q.mpos > 0) {
        // Coming from past the end, with mpos 5 of 5 rows, this gives 4, the last row.
        q.mpos = std::min<long long>(q.mpos, (long long)q.rows.size()) - 1;
        q.eofF = false;
    } else {
        q.bofF = true;
    }
}

void Query::last()
{
    Impl& q = *d;
    q.materialise();
    q.mpos = q.rows.empty() ? 0 : (long long)q.rows.size() - 1;
    // eof() is true although the last row can be read, so a loop on !eof() started after last()
    // does not run.
    q.eofF = true;
    q.bofF = q.rows.empty();
}

bool Query::eof() const { return d->eofF; }
bool Query::bof() const { return d->bofF; }
bool Query::isEmpty() const { return d->materialised ? d->rows.empty() : d->emptyResult; }

// Counts with a second statement wrapped around the query's SQL, leaving the live cursor where it
// is. It runs the query again, so its cost can be that of a full read.
int Query::recordCount()
{
    Impl& q = *d;
    q.requireOpen();
    if (q.materialised)
        return int(q.rows.size());
    // A semicolon cannot stand inside the parentheses: "SELECT A FROM T;" is counted as "SELECT
    // count(*) FROM (SELECT A FROM T)".
    QString inner = q.sql.trimmed();
    while (inner.endsWith(';'))
        inner.chop(1);
    q.ensureSession();
    sqlite3_stmt* c = q.s->prepareUser(QStringLiteral("SELECT count(*) FROM (") + inner + ')', nullptr);
    try {
        q.applyBinds(c, false);
    } catch (...) {
        sqlite3_finalize(c);
        throw;
    }
    // A local starting count: the member belongs to the cursor, which may still be part-way
    // through its rows.
    const unsigned faults0 = Session::mappedFaultsNow();
    const int rc = sqlite3_step(c);
    const int n = rc == SQLITE_ROW ? sqlite3_column_int(c, 0) : 0;
    sqlite3_finalize(c);
    if (rc != SQLITE_ROW)
        q.s->failCode(rc, q.label());
    if (!q.schemas.isEmpty())
        q.s->checkMapped(faults0, q.schemas, q.label());
    return n;
}

int Query::fieldCount() const { return int(d->cols.size()); }
QString Query::fieldName(int i) const { return d->cols.at(size_t(i)).name; }
int Query::fieldIndex(FieldName name) const { return d->field(name); }
bool Query::hasField(FieldName name) const { return d->findField(name) >= 0; }

QString Query::asString(int i) const { return detail::cellString(d->cellAt(i), d->origin(i)); }
long long Query::asInteger(int i) const { return d->read(i, detail::cellInteger); }
Importe Query::asImporte(int i) const { return d->read(i, detail::cellImporte); }
QDate Query::asDate(int i) const { return d->read(i, detail::cellDate); }
bool Query::isNull(int i) const { return detail::cellIsNull(d->cellAt(i)); }
Value Query::value(int i) const { return detail::cellValue(d->cellAt(i), d->origin(i)); }

// Stored text comes back as a view with no copy, so it must not be kept once the cursor moves.
// NULL gives an empty view, and other types are written out as text in the column's buffer.
QByteArrayView Query::asUtf8(int i) const
{
    const Cell c = d->cellAt(i);
    if (c.type == SQLITE_TEXT)
        return QByteArrayView(c.p, c.n);
    if (c.type == SQLITE_NULL)
        return {};
    // One buffer per column, so that the views of one row stand together.
    if (d->utf8.size() <= size_t(i))
        d->utf8.resize(d->cols.size());
    QByteArray& b = d->utf8[size_t(i)];
    b = detail::cellString(c, d->origin(i)).toUtf8();
    return b;
}

// Copies the raw cells, so that rows can be sorted after the cursor has left them.
SortKey Query::sortKey(std::initializer_list<int> columns) const
{
    if (columns.size() > size_t(SortKey::kMaxColumns))
        throw DbError(ErrorKind::Other, QStringLiteral("Demasiadas columnas para una clave de orden."), d->label());
    SortKey k;
    for (const int i : columns) {
        const Cell c = d->cellAt(i);
        SortKey::Part& p = k.parts_[size_t(k.count_++)];
        p.type = c.type;
        p.i = c.i;
        p.r = c.r;
        if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) {
            // An offset and not a pointer, because the shared buffer may move as it grows. Texts
            // "AB" and "C" are stored as 0, length 2, and 2, length 1.
            p.from = int(k.bytes_.size());
            p.n = c.n;
            k.bytes_.append(c.p, size_t(c.n));
        }
    }
    return k;
}

namespace {

// The engine's order of storage classes: NULL, numbers, text, blob.
int storageRank(int type)
{
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

template <typename T> int sign(T a, T b) { return a < b ? -1 : b < a ? 1 : 0; }

} // namespace

// The first column that differs decides. Storage classes are compared before values, so the number
// 5 comes before the text "1"; if all shared columns are equal, the key with fewer columns comes
// first.
int SortKey::compare(const SortKey& o) const
{
    for (int c = 0; c < count_ && c < o.count_; ++c) {
        const Part& a = parts_[size_t(c)];
        const Part& b = o.parts_[size_t(c)];
        const int ra = storageRank(a.type), rb = storageRank(b.type);
        int r = sign(ra, rb);
        if (r == 0 && ra == 1) {
            if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
                r = sign(a.i, b.i);
            else {
                // long double holds every 64-bit integer exactly.
                const long double x = a.type == SQLITE_INTEGER ? (long double)a.i : (long double)a.r;
                const long double y = b.type == SQLITE_INTEGER ? (long double)b.i : (long double)b.r;
                r = sign(x, y);
            }
        } else if (r == 0 && ra >= 2) {
            // The common length is compared byte by byte, then the shorter one goes first: "AB"
            // against "ABC" is equal over 2 bytes and gives -1.
            const int m = std::min(a.n, b.n);
            r = m > 0 ? std::memcmp(bytes_.data() + a.from, o.bytes_.data() + b.from, size_t(m)) : 0;
            r = r != 0 ? (r < 0 ? -1 : 1) : sign(a.n, b.n);
        }
        if (r != 0)
            return r;
    }
    return sign(count_, o.count_);
}

bool Query::asDiezmilesimas(int i, long long* out) const
{
    int64_t v = 0;
    // When the cell cannot be given in this form, the caller's variable is left untouched.
    if (!detail::cellDiezmilesimas(d->cellAt(i), &v))
        return false;
    *out = v;
    return true;
}

// The readers by name search for the column at each call and throw if it is absent; a long loop
// can take fieldIndex() once and read by number.
QString Query::asString(FieldName f) const { return asString(d->field(f)); }
long long Query::asInteger(FieldName f) const { return asInteger(d->field(f)); }
double Query::asFloat(FieldName f) const
{
    return d->read(d->field(f), detail::cellFloat);
}
Importe Query::asImporte(FieldName f) const { return asImporte(d->field(f)); }
QDate Query::asDate(FieldName f) const { return asDate(d->field(f)); }
bool Query::isNull(FieldName f) const { return isNull(d->field(f)); }
Value Query::value(FieldName f) const { return value(d->field(f)); }

} // namespace db
