// The cursor keeps one SQLite statement stepping in index order and reads the
// current row straight from it. A move against the statement's direction, a
// search or a write starts a new statement from the current key: "the rows
// after key K" in lexicographic order is a short chain of index range scans
// (one per key column, NULLs first), each its own prepared statement.
#include "platform/db/Table.h"
#include "platform/db/Cells.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include <QHash>
#include <sqlite3.h>
#include <cstring>

namespace db {

using detail::Cell;
using detail::Column;
using detail::Session;

namespace {

// One column of the effective sort order. `expr` is pasted both into ORDER BY and into the seek
// conditions; the two must use the same collation, or the scans of a chain would not continue each
// other. `nullable` tells backward seeks whether a separate scan for NULLs is needed.
struct OrderCol {
    int field = -1;        // column, or -1 for the rowid
    bool esci = false;
    bool nullable = false;
    QByteArray expr;       // "\"NOMBRE\" COLLATE ES_CI"
};

// One range scan of a seek chain: its statement and which key values it binds.
struct SegShape {
    // The text holds the base conditions first and the key conditions after them, so its
    // parameters are baseBinds followed by the key values listed in `keyIdx`, in that order. `st`
    // stays null until runSeg first needs the scan.
    QByteArray sql;
    sqlite3_stmt* st = nullptr;
    std::vector<int> keyIdx;
};

// Unlike SQL equality, two nulls count as equal here, which lets a range from null to null be
// treated as an exact match. Kinds must match too: integer 1 and real 1.0 are different.
bool sameValue(const Value& a, const Value& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::Text: return a.text() == b.text();
    case Value::Kind::Integer: return a.integer() == b.integer();
    case Value::Kind::Real: return a.real() == b.real();
    case Value::Kind::Amount: return a.amount() == b.amount();
    case Value::Kind::Date: return a.date() == b.date();
    case Value::Kind::Blob: return a.blob() == b.blob();
    }
    return false;
}

} // namespace

// State of an open table. The session keeps a raw pointer to this object from open() until
// closeTable(), so it must not change address; Table holds it by unique_ptr, and moving a Table
// leaves it where it is.
struct Table::Impl final : detail::Client {
    std::shared_ptr<Session> s;
    QString folderArg, fileArg, indexArg;
    Access access = Shared;
    QString schema, table, label;
    QByteArray from;
    std::vector<Column> cols;
    QHash<QString, int> byName;        // upper-case names
    QHash<QByteArray, int> byLatin;    // the same, for names given as literals
    std::vector<QByteArray> latinNames;
    // Position of the last field found by literal name. It changes inside const lookups, and a
    // wrong value costs just a hash lookup, since the name is compared before it is used.
    mutable int hint = 0;              // fields are often named in column order
    std::vector<Value> defaults;       // a new row: texts '', the rest null
    int rowidField = -1;         // the column that is the rowid, if any
    QStringList indexFields;
    // Full sort order: the index fields, then whatever key columns or rowid are needed to break
    // ties. It may be longer than `indexFields`, and keys are matched to it by position.
    std::vector<OrderCol> order;
    // Starts with the rowid, so in a stream row the rowid is result column 0 and field i is result
    // column i + 1.
    QByteArray selectList;

    QString filter;
    std::vector<Value> filterParams;
    bool ranged = false;
    std::vector<Value> low, high;
    // Filter and range joined as SQL, with their values in `baseBinds` in the order of the
    // question marks. Both come from rebuildBase and must change together.
    QByteArray baseWhere;
    std::vector<Value> baseBinds;

    // Owns its statements; finalizeAll frees them. Callers reset a statement before binding, since
    // a cached one may have been left by an earlier use.
    QHash<QByteArray, sqlite3_stmt*> stmts;          // by SQL text
    sqlite3_stmt* insertSt = nullptr;                // one of stmts
    // Owns the statements of the seek chains, which are kept apart from `stmts`. `chain` and `cur`
    // merely point in here, so resetStream must run before this is cleared or gains an entry.
    QHash<quint64, std::vector<SegShape>> shapes;    // seek chains by shape

    // The stream.
    std::vector<SegShape>* chain = nullptr;
    // Kept for as long as the stream lives, because later scans of the chain are bound from it
    // when the earlier ones run out.
    std::vector<Value> chainKey;
    size_t segIdx = 0;
    sqlite3_stmt* cur = nullptr;
    bool fwd = true;
    bool onRow = false;
    unsigned faults0 = 0;   // of mapped files cut short, as the stream's statement started

    // A move that has been decided but not run. ensurePosition carries it out when a row or a flag
    // is next needed, so opening a table or posting a row costs no search by itself.
    enum class Pend { None, First, Last, Key };
    Pend pend = Pend::None;
    std::vector<Value> pendKey;
    bool pendIncl = true;
    // True when the pending search just returns to a place the cursor already had, so eof and bof
    // must come out as they were.
    bool pendKeepFlags = false;
    bool eofF = true, bofF = true;

    State state = Inactive;
    std::vector<Value> buf;
    // One mark per column, set by setText and setField. An update writes the marked columns, while
    // an insert writes the whole buffer whatever the marks say.
    std::vector<char> mod;
    long long editRowid = 0;
    bool released = false;
    bool exclusiveHeld = false;
    mutable QByteArray scratch;

    ~Impl() override { closeTable(); }

    // ---- Client ----
    bool usesSchema(const QString& sch) const override { return state != Inactive && schema == sch; }
    bool isOpenOn(const QString& sch) const override { return usesSchema(sch); }
    // An exclusive lock belongs to the attached schema and release() does not give it up, so a
    // table holding one refuses to be released.
    bool canRelease(const QString&) const override { return !exclusiveHeld; }
    // Gives up the statements so that the file can be detached, yet leaves the table open from the
    // caller's side. The current key is captured first, because it can be read only while the
    // statement stands on its row. An edit buffer is left alone; ensureReady attaches the file
    // again on the next use.
    void release() override
    {
        if (state == Inactive || released)
            return;
        // If a move is already pending, it decides the next position and must not be replaced by
        // the old row.
        if (onRow && pend == Pend::None) {
            pendKey = captureKey();
            pend = Pend::Key;
            pendIncl = true;
            pendKeepFlags = true;
        }
        finalizeAll();
        released = true;
    }
    // Statements are finalized before the session pointer is dropped. The table becomes inactive
    // and later calls through ensureReady throw.
    void sessionClosed() override
    {
        finalizeAll();
        state = Inactive;
        exclusiveHeld = false;
        s.reset();
    }

    // ---- statements ----
    void resetStream()
    {
        // A reset ends the read but keeps the statement prepared for the next seek of the same
        // shape. Afterwards there is no current row, so a caller that wants to keep its place must
        // have captured the key before.
        if (cur)
            sqlite3_reset(cur);
        cur = nullptr;
        onRow = false;
        chain = nullptr;
    }
    void finalizeAll()
    {
        resetStream();
        for (sqlite3_stmt* st : std::as_const(stmts))
            sqlite3_finalize(st);
        stmts.clear();
        // Already finalized by the loop above as a member of `stmts`; here it just stops pointing
        // at a dead statement.
        insertSt = nullptr;
        for (auto& v : shapes)
            for (SegShape& g : v)
                if (g.st)
                    sqlite3_finalize(g.st);
        shapes.clear();
    }
    sqlite3_stmt* stmt(const QByteArray& sql)
    {
        auto it = stmts.find(sql);
        if (it != stmts.end())
            return it.value();
        sqlite3_stmt* st = s->prepare(sql, label);
        stmts.insert(sql, st);
        return st;
    }
    [[noreturn]] void failStep(sqlite3_stmt* st, int rc)
    {
        // Clearing the stream first keeps the cursor from seeming to stand on a row of a statement
        // that failed.
        if (st == cur)
            resetStream();
        // failCode is expected to throw, which is what [[noreturn]] relies on. The reset waits
        // until the exception has been built, so the statement does not stay half run and can be
        // used again.
        try {
            s->failCode(rc, label);
        } catch (...) {
            if (st)
                sqlite3_reset(st);
            throw;
        }
    }

    // After a step of the stream that gave a row or the end: a page of the
    // file lost meanwhile fails it (Session::checkMapped).
    void checkStep(sqlite3_stmt* st)
    {
        // Comparing two counters is all that a normal step pays; the session is asked only if the
        // count moved since runSeg noted it.
        if (detail::Session::mappedFaultsNow() != faults0) [[unlikely]] {
            try {
                s->checkMapped(faults0, {schema}, label);
            } catch (...) {
                if (st == cur)
                    resetStream();
                if (st)
                    sqlite3_reset(st);
                throw;
            }
        }
    }

    // ---- meta ----
    void loadMeta()
    {
        cols = s->columns(schema);
        byName.clear();
        byLatin.clear();
        latinNames.clear();
        hint = 0;
        rowidField = -1;
        selectList = "rowid";
        for (int i = 0; i < int(cols.size()); ++i) {
            byName.insert(cols[i].name.toUpper(), i);
            byLatin.insert(cols[i].name.toUpper().toUtf8(), i);
            latinNames.push_back(cols[i].name.toUpper().toUtf8());
            if (cols[i].rowidAlias)
                rowidField = i;
            selectList += ", " + cols[i].quoted;
        }
        defaults.assign(cols.size(), Value());
        // Text and memo fields of a new row start as an empty text and not as null; setText falls
        // back to the same value when nothing is left after trimming.
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].type == FieldType::Text || cols[i].type == FieldType::Memo)
                defaults[i] = Value(QString(QLatin1String("")));
        // Must come last: resolving the index looks fields up in the maps filled above.
        resolveIndex(indexArg);
    }

    // Tries the name exactly as given, which succeeds for upper-case names without building a new
    // string, and then trimmed and upper-cased. Returns -1 if there is no such field.
    int findField(const QString& name) const
    {
        auto it = byName.constFind(name);
        if (it != byName.constEnd())
            return it.value();
        it = byName.constFind(name.trimmed().toUpper());
        return it != byName.constEnd() ? it.value() : -1;
    }
    int findField(FieldName name) const
    {
        if (name.isLatin()) {
            const int n = name.latinSize();
            // Reading fields 3, 4 and 5 in turn finds each at `hint` or `hint + 1`, with a length
            // check and a memcmp instead of a hash. Reading the same field again also hits at
            // once.
            for (int k : {hint, hint + 1})
                if (k < int(latinNames.size()) && latinNames[size_t(k)].size() == n
                    && std::memcmp(latinNames[size_t(k)].constData(), name.latin(), size_t(n)) == 0) {
                    hint = k;
                    return k;
                }
            // The raw array wraps the caller's bytes without copying them, which is enough for a
            // lookup that ends before the name can go away.
            auto it = byLatin.constFind(QByteArray::fromRawData(name.latin(), name.latinSize()));
            if (it != byLatin.constEnd()) {
                hint = it.value();
                return it.value();
            }
        }
        // A literal in lower case or with spaces around it misses both quick paths and is
        // normalized here.
        return findField(name.toString());
    }
    int field(FieldName name) const
    {
        const int i = findField(name);
        if (i < 0)
            throw NoSuchColumnError(QStringLiteral("No existe el campo %1 en la tabla %2.").arg(name.toString(), label), label);
        return i;
    }

    struct IndexInfo {
        bool exists = false;
        QStringList cols, colls;
    };
    IndexInfo indexInfo(const QString& name)
    {
        IndexInfo r;
        const QByteArray q = detail::quoteId(schema);
        sqlite3_stmt* st = s->prepare("PRAGMA " + q + ".index_list(" + detail::quoteId(table) + ")", label);
        QString real;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                real = n;
        }
        sqlite3_finalize(st);
        if (real.isEmpty())
            return r;
        r.exists = true;
        st = s->prepare("PRAGMA " + q + ".index_xinfo(" + detail::quoteId(real) + ")", label);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // index_xinfo also lists columns that are stored in the index without being part of
            // its key, such as the rowid; column 5 is 0 for those.
            if (sqlite3_column_int(st, 5) == 0)
                continue;
            r.cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            r.colls << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4))).toUpper();
        }
        sqlite3_finalize(st);
        return r;
    }
    QStringList allIndexNames()
    {
        QStringList r;
        sqlite3_stmt* st = s->prepare("PRAGMA " + detail::quoteId(schema) + ".index_list("
                                          + detail::quoteId(table) + ")",
                                      label);
        while (sqlite3_step(st) == SQLITE_ROW)
            r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return r;
    }

    void resolveIndex(const QString& index)
    {
        // Collects the key columns by their position in the key, 1, 2, 3 and so on, until a
        // position is not found. A table without a declared key may instead have an index called
        // PRIMARY_KEY that plays the part.
        QStringList pk;
        for (int ord = 1;; ++ord) {
            auto it = std::find_if(cols.begin(), cols.end(), [&](const Column& c) { return c.pk == ord; });
            if (it == cols.end())
                break;
            pk << it->name;
        }
        if (pk.isEmpty()) {
            const IndexInfo p = indexInfo(QStringLiteral("PRIMARY_KEY"));
            if (p.exists)
                pk = p.cols;
        }
        QStringList fields, colls;
        const QString idx = index.trimmed();
        if (idx.isEmpty()) {
            fields = pk;
            for (int i = 0; i < pk.size(); ++i)
                colls << QStringLiteral("BINARY");
            indexFields = pk;
        } else {
            IndexInfo info;
            if (!idx.contains(';'))
                info = indexInfo(idx);
            if (info.exists) {
                fields = info.cols;
                colls = info.colls;
                // The key tail added to break ties is not part of what the index names.
                indexFields = fields;
                // With key (K1, K2) and index (A, B, K1, K2), n = 2 leaves the rest K1, K2, equal
                // to the key, so the index names just A and B. Key columns already in the prefix
                // are not expected again: for (K2, A, K1) the tail is K1 alone and the result is
                // K2, A.
                for (int n = 1; n < fields.size(); ++n) {
                    QStringList tail;
                    for (const QString& k : pk)
                        if (!fields.mid(0, n).contains(k, Qt::CaseInsensitive))
                            tail << k.toUpper();
                    QStringList rest;
                    for (const QString& f : fields.mid(n))
                        rest << f.toUpper();
                    if (!tail.isEmpty() && rest == tail) {
                        indexFields = fields.mid(0, n);
                        break;
                    }
                }
            } else {
                // A text that is not an existing index is read as field names separated by
                // semicolons. A single name that is no field either is reported as a missing
                // index, since that is what the caller most likely meant; in a list, it is
                // reported as a missing field.
                for (const QString& f : idx.split(';', Qt::SkipEmptyParts)) {
                    const int i = findField(f.trimmed());
                    if (i < 0) {
                        if (!idx.contains(';'))
                            throw DbError(ErrorKind::Other,
                                          QStringLiteral("La tabla %1 no tiene el índice %2.").arg(label, idx), label);
                        throw NoSuchColumnError(QStringLiteral("No existe el campo %1 en la tabla %2.")
                                                    .arg(f.trimmed(), label),
                                                label);
                    }
                    fields << cols[i].name;
                }
                indexFields = fields;
                // The order of an index that starts with these fields, if there is one.
                QStringList found;
                // The collations are borrowed from the first index whose leading columns match, so
                // that ORDER BY agrees with that index and SQLite can walk it instead of sorting.
                // Without such an index the order is BINARY.
                for (const QString& n : allIndexNames()) {
                    const IndexInfo ii = indexInfo(n);
                    if (ii.cols.size() < fields.size())
                        continue;
                    bool match = true;
                    for (int k = 0; k < fields.size() && match; ++k)
                        match = ii.cols[k].compare(fields[k], Qt::CaseInsensitive) == 0;
                    if (match) {
                        found = ii.colls.mid(0, fields.size());
                        break;
                    }
                }
                for (int k = 0; k < fields.size(); ++k)
                    colls << (found.isEmpty() ? QStringLiteral("BINARY") : found[k]);
            }
        }
        order.clear();
        bool hasRowid = false;
        auto add = [&](const QString& name, const QString& coll) {
            OrderCol oc;
            oc.field = field(name);
            const Column& c = cols[oc.field];
            oc.esci = coll == QLatin1String("ES_CI");
            // A column that is an alias of the rowid cannot hold NULL, even when it is not
            // declared NOT NULL.
            oc.nullable = !c.notNull && !c.rowidAlias;
            oc.expr = c.quoted + (oc.esci ? " COLLATE ES_CI" : "");
            hasRowid = hasRowid || c.rowidAlias;
            order.push_back(oc);
        };
        for (int k = 0; k < fields.size(); ++k)
            add(fields[k], colls[k]);
        // Key columns missing from the index are added to break ties. One that is present under
        // ES_CI does not count as complete, because two different keys can compare equal there.
        bool pkComplete = !pk.isEmpty();
        for (const QString& k : pk) {
            bool present = false;
            for (const OrderCol& oc : order)
                if (cols[oc.field].name.compare(k, Qt::CaseInsensitive) == 0) {
                    present = true;
                    pkComplete = pkComplete && !oc.esci;
                }
            if (!present)
                add(k, QStringLiteral("BINARY"));
        }
        // The rowid is the last resort against ties. Moving on means asking for keys strictly
        // greater than the current one, so two rows with the same key would make the cursor skip
        // one of them.
        if (!hasRowid && !pkComplete) {
            OrderCol oc;
            oc.field = -1;
            oc.expr = "rowid";
            order.push_back(oc);
        }
    }

    // ---- conditions ----
    void rebuildBase()
    {
        // The text of each seek statement contains the conditions and the order, so they are all
        // discarded. This also ends the stream: callers have to set a pending position afterwards.
        finalizeShapes();
        baseWhere.clear();
        baseBinds.clear();
        QList<QByteArray> parts;
        if (!filter.trimmed().isEmpty()) {
            // The parentheses keep an OR inside the filter from taking in the range and key
            // conditions that are joined to it with AND.
            parts << "(" + filter.toUtf8() + ")";
            baseBinds.insert(baseBinds.end(), filterParams.begin(), filterParams.end());
        }
        if (ranged) {
            // Equal bounds become one equality per column, which also copes with nulls through IS
            // NULL. If both bounds are empty, no condition is added at all.
            bool equal = low.size() == high.size();
            for (size_t j = 0; equal && j < low.size(); ++j)
                equal = sameValue(low[j], high[j]);
            if (equal) {
                for (size_t j = 0; j < low.size(); ++j) {
                    if (low[j].isNull()) {
                        parts << order[j].expr + " IS NULL";
                    } else {
                        parts << order[j].expr + " = ?";
                        baseBinds.push_back(low[j]);
                    }
                }
            } else {
                // Row values compare column by column from the left, as the order does. A bound
                // may name just the leading columns: low (10) and high (20) give (A) >= (?) AND
                // (A) <= (?), so the rows with A = 20 are included whatever their other columns
                // hold. An empty bound leaves that end open.
                auto bound = [&](const std::vector<Value>& v, const char* op) {
                    if (v.empty())
                        return;
                    QByteArray l = "(", r = "(";
                    for (size_t j = 0; j < v.size(); ++j) {
                        l += (j ? ", " : "") + order[j].expr;
                        r += j ? ", ?" : "?";
                        baseBinds.push_back(v[j]);
                    }
                    parts << l + ") " + op + " " + r + ")";
                };
                bound(low, ">=");
                bound(high, "<=");
            }
        }
        for (int i = 0; i < parts.size(); ++i)
            baseWhere += (i ? " AND " : "") + parts[i];
    }
    void finalizeShapes()
    {
        resetStream();
        for (auto& v : shapes)
            for (SegShape& g : v)
                if (g.st)
                    sqlite3_finalize(g.st);
        shapes.clear();
    }

    // The base conditions are written before `conds`; runSeg binds in that same order. Going
    // backwards reverses each column, which also moves NULLs from the start to the end.
    QByteArray selectSql(const QByteArray& conds, bool forward) const
    {
        QByteArray sql = "SELECT " + selectList + " FROM " + from;
        if (!baseWhere.isEmpty() || !conds.isEmpty()) {
            sql += " WHERE ";
            sql += baseWhere;
            if (!baseWhere.isEmpty() && !conds.isEmpty())
                sql += " AND ";
            sql += conds;
        }
        sql += " ORDER BY ";
        for (size_t j = 0; j < order.size(); ++j)
            sql += (j ? ", " : "") + order[j].expr + (forward ? "" : " DESC");
        return sql;
    }

    // The chain of range scans that yields, in order, the rows after (or
    // before) the key; `exact` puts the rows equal to the key first.
    std::vector<SegShape>& shapeFor(const std::vector<Value>& key, bool forward, bool inclusive, bool exact)
    {
        const int k = int(key.size());
        // Packs what shapes the SQL: key length in bits 0 to 7, the three flags in bits 8 to 10,
        // and from bit 16 one bit for each null value, since a null changes the text from "= ?" to
        // IS NULL. A two-value forward key with neither flag and a null second value gives 2 + 256
        // + 131072 = 131330. The values themselves are left out, so one chain serves many keys.
        quint64 id = quint64(k) | (quint64(forward) << 8) | (quint64(inclusive) << 9) | (quint64(exact) << 10);
        for (int j = 0; j < k; ++j)
            if (key[j].isNull())
                id |= quint64(1) << (16 + j);
        auto it = shapes.find(id);
        if (it != shapes.end())
            return it.value();
        std::vector<SegShape> out;
        // Adds the conditions that fix the first `upto` columns to the key. `idx` gets an entry
        // only where a question mark is written, which keeps the bindings in step with the text.
        auto eqPrefix = [&](int upto, QByteArray& c, std::vector<int>& idx) {
            for (int j = 0; j < upto; ++j) {
                if (!c.isEmpty())
                    c += " AND ";
                if (key[j].isNull()) {
                    c += order[j].expr + " IS NULL";
                } else {
                    c += order[j].expr + " = ?";
                    idx.push_back(j);
                }
            }
        };
        auto push = [&](QByteArray c, std::vector<int> idx) {
            SegShape g;
            g.sql = selectSql(c, forward);
            g.keyIdx = std::move(idx);
            out.push_back(std::move(g));
        };
        // An empty key means the whole table under the base conditions, read from its start or,
        // going backwards, from its end.
        if (k == 0) {
            push({}, {});
        } else {
            // The equal rows get a scan of their own as number 0, and the rest of the chain then
            // starts strictly after them. findKey depends on this: landing in scan 0 means the key
            // exists.
            if (exact) {
                QByteArray c;
                std::vector<int> idx;
                eqPrefix(k, c, idx);
                push(c, idx);
                inclusive = false;
            }
            // Goes from the longest equal prefix to the shortest. For order (A, B, rowid) and key
            // (5, 7, 30), forward and exclusive: A = 5 AND B = 7 AND rowid > 30, then A = 5 AND B
            // > 7, then A > 5. Each scan starts where the one before ends, so no row comes twice
            // or out of order.
            for (int i = k - 1; i >= 0; --i) {
                QByteArray c;
                std::vector<int> idx;
                eqPrefix(i, c, idx);
                // Equality is admitted on the last key column alone. A >= 5 in a later scan would
                // return again the rows with A = 5 that earlier scans had covered.
                const bool incl = inclusive && i == k - 1;
                const QByteArray andc = c.isEmpty() ? QByteArray() : QByteArray(" AND ");
                const QByteArray& e = order[i].expr;
                if (forward) {
                    // NULL sorts before everything else, so going forward inclusively from a null
                    // needs no condition on this column, and going exclusively needs IS NOT NULL.
                    if (key[i].isNull()) {
                        if (!incl)
                            c += andc + e + " IS NOT NULL";
                    } else {
                        c += andc + e + (incl ? " >= ?" : " > ?");
                        idx.push_back(i);
                    }
                    push(c, idx);
                } else {
                    // Nothing sorts before a NULL, so going backwards from one yields at most the
                    // nulls themselves. The chain can therefore come out empty, and seek then
                    // finds no row.
                    if (key[i].isNull()) {
                        if (incl)
                            push(c + andc + e + " IS NULL", idx);
                    } else {
                        std::vector<int> idx2 = idx;
                        idx2.push_back(i);
                        push(c + andc + e + (incl ? " <= ?" : " < ?"), idx2);
                        // "< ?" is not true for NULL, so the nulls, which come last in this
                        // direction, need their own scan. For a backward key (5) on a nullable A
                        // the chain is A < 5 and then A IS NULL.
                        if (order[i].nullable)
                            push(c + andc + e + " IS NULL", idx);
                    }
                }
            }
        }
        return shapes.insert(id, std::move(out)).value();
    }

    bool runSeg(size_t i)
    {
        SegShape& g = (*chain)[i];
        // Prepared on first use: a seek that finds its row in the first scan does not pay for
        // preparing the others.
        if (!g.st)
            g.st = s->prepare(g.sql, label);
        sqlite3_stmt* st = g.st;
        // SQLite refuses to bind values to a statement that is in the middle of a run, so the
        // reset has to come before the bindings.
        sqlite3_reset(st);
        int n = 1;
        for (const Value& v : baseBinds)
            detail::bindValue(st, n++, v);
        for (int j : g.keyIdx)
            detail::bindValue(st, n++, chainKey[j]);
        // Noted before the first step, so that a fault during that step already counts for
        // checkStep.
        faults0 = detail::Session::mappedFaultsNow();
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // The stream is set up before the check, so that checkStep recognizes the statement as
            // the current one and clears the cursor if it throws.
            cur = st;
            segIdx = i;
            onRow = true;
            checkStep(st);
            return true;
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            failStep(st, rc);
        checkStep(st);
        return false;
    }

    bool seek(std::vector<Value> key, bool forward, bool inclusive, bool exact = false)
    {
        // Ends the old stream before shapeFor may insert into `shapes`. Callers that need the
        // current row must have read it by now; eof and bof are left for them to set.
        resetStream();
        s->touch(schema);   // for the least-recently-used choice of files to detach
        std::vector<SegShape>& c = shapeFor(key, forward, inclusive, exact);
        chain = &c;
        chainKey = std::move(key);
        fwd = forward;
        for (size_t i = 0; i < c.size(); ++i)
            if (runSeg(i))
                return true;
        chain = nullptr;
        return false;
    }

    bool streamNext()
    {
        // Requires a current statement. When the scan ends, the remaining scans of the chain are
        // tried in turn with the same key; false means the chain is used up and there is no
        // current row, so the caller must position the cursor again.
        const int rc = sqlite3_step(cur);
        if (rc == SQLITE_ROW) {
            checkStep(cur);
            return true;
        }
        sqlite3_stmt* st = cur;
        // Cleared before anything below can throw, so that an error does not leave the cursor
        // pointing at a finished statement.
        cur = nullptr;
        onRow = false;
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            failStep(st, rc);
        checkStep(st);
        for (size_t i = segIdx + 1; chain && i < chain->size(); ++i)
            if (runSeg(i))
                return true;
        chain = nullptr;
        return false;
    }

    std::vector<Value> captureKey() const
    {
        // Reads the values from the statement, so it must be called while the cursor is on a row
        // and before the stream is reset. The result has one value for each column of `order`,
        // tie-breakers included.
        std::vector<Value> k;
        k.reserve(order.size());
        for (const OrderCol& oc : order) {
            if (oc.field < 0)
                k.emplace_back((long long)sqlite3_column_int64(cur, 0));
            else
                k.push_back(detail::valueOfCell(detail::cellOf(cur, oc.field + 1)));
        }
        return k;
    }

    void doFirst()
    {
        // Standing on the first row counts as bof, with eof false; with no rows at all, both are
        // true.
        if (seek({}, true, true)) {
            bofF = true;
            eofF = false;
        } else {
            bofF = eofF = true;
        }
    }
    void doLast()
    {
        // Runs the order backwards, so a following prior() just steps this statement, while next()
        // has to start a new one.
        if (seek({}, false, true)) {
            eofF = true;
            bofF = false;
        } else {
            bofF = eofF = true;
        }
    }

    // ---- state ----
    void ensureReady()
    {
        if (state == Inactive)
            throw DbError(ErrorKind::Other, QStringLiteral("La tabla %1 no está abierta.")
                                                .arg(label.isEmpty() ? tableBaseName(fileArg) : label),
                          label);
        // After a release the file is attached again, perhaps under another schema name, so the
        // names and all SQL built from them are renewed.
        if (released) {
            schema = s->attach(fileArg);
            table = s->tableOf(schema);
            from = detail::quoteId(schema) + "." + detail::quoteId(table);
            released = false;
            // Columns are not loaded again during an edit or insert, because `buf` and `mod` are
            // indexed by the column list they were made with.
            if (state == Browse)
                loadMeta();
            rebuildBase();
        }
    }
    void ensurePosition()
    {
        ensureReady();
        if (pend == Pend::None)
            return;
        const Pend p = pend;
        // Cleared first, so that a search that throws is not attempted again by each later call.
        pend = Pend::None;
        switch (p) {
        case Pend::First: doFirst(); break;
        case Pend::Last: doLast(); break;
        case Pend::Key: {
            // With the key (5, 7) pending and that row gone, an inclusive search lands on the next
            // row in order. If nothing follows, the cursor goes to the last row, as after deleting
            // the final one.
            const bool e = eofF, b = bofF, keep = pendKeepFlags;
            if (seek(pendKey, true, pendIncl)) {
                if (keep) {
                    eofF = e;
                    bofF = b;
                } else {
                    eofF = bofF = false;
                }
            } else {
                doLast();
            }
            pendKey.clear();
            break;
        }
        default: break;
        }
    }
    // Moving away from a row being edited saves it. If the write fails, post throws with the edit
    // still open, and the move does not take place.
    void checkBrowse()
    {
        if (state == Edit || state == Insert)
            post();
    }

    // Converts each value to the type and width of the order column at the same position, so that
    // searches compare like with like. Fewer values than columns make a prefix key; more are
    // rejected, since `order` is indexed by position afterwards.
    std::vector<Value> normalizeKey(const std::vector<Value>& values)
    {
        if (values.size() > order.size())
            throw DbError(ErrorKind::Other, QStringLiteral("Demasiados valores para el índice de la tabla %1.").arg(label),
                          label);
        std::vector<Value> k;
        k.reserve(values.size());
        for (size_t j = 0; j < values.size(); ++j) {
            const OrderCol& oc = order[j];
            if (oc.field < 0) {
                k.push_back(detail::normalize(values[j], FieldType::Integer, 0, label, QStringLiteral("rowid")));
            } else {
                const Column& c = cols[oc.field];
                k.push_back(detail::normalize(values[j], c.type, c.width, label, c.name));
            }
        }
        return k;
    }

    Cell cellAt(int i) const
    {
        // Reading may have to attach the file or run a pending search, so the const methods go
        // through a non-const pointer.
        auto* self = const_cast<Impl*>(this);
        // During an edit or insert the fields are read from the buffer, so values just set are
        // seen before they are posted.
        if (state == Edit || state == Insert)
            return detail::cellOf(buf[i], scratch);
        self->ensurePosition();
        if (!onRow)
            return Cell();
        return detail::cellOf(cur, i + 1);
    }
    detail::Origin origin(int i) const { return {&label, &cols[i].name, cols[i].type, true}; }

    void setText(int i, const QString& text)
    {
        const Column& c = cols[size_t(i)];
        // This shortcut covers text fields in edit mode. Other types, and the error for a table
        // not being edited, are left to setField.
        if ((state != Edit && state != Insert) || (c.type != FieldType::Text && c.type != FieldType::Memo)) {
            setField(i, Value(text));
            return;
        }
        // Cuts to the width first and trims trailing spaces after, so a cut that ends in spaces is
        // trimmed too. With width 5, "AB   CDE" is cut to "AB   " and stored as "AB".
        qsizetype n = text.size();
        if (c.type == FieldType::Text && c.width > 0 && n > c.width)
            n = c.width;
        qsizetype e = n;
        while (e > 0 && text.at(e - 1) == u' ')
            --e;
        // An unchanged text is stored without building a shorter copy. A null QString has length 0
        // but is excluded here, so it gets the field's default like a text of spaces.
        if (e == text.size() && !text.isNull())
            buf[size_t(i)] = Value(text);
        else if (e == 0)
            buf[size_t(i)] = defaults[size_t(i)];
        else
            buf[size_t(i)] = Value(text.left(e));
        mod[size_t(i)] = 1;
    }

    void setField(int i, const Value& v)
    {
        if (state != Edit && state != Insert)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("La tabla %1 no está en modo de edición.").arg(label), label);
        const Column& c = cols[i];
        // If normalize throws, neither the buffer nor the mark has changed.
        buf[i] = detail::normalize(v, c.type, c.width, label, c.name);
        mod[i] = 1;
    }

    // Writes the buffer and returns to Browse. The state changes only after the write has
    // succeeded, so on an error the values are still there to be corrected, posted again or
    // cancelled.
    void post()
    {
        if (state != Edit && state != Insert)
            return;
        ensureReady();
        s->touch(schema);
        long long rowid = editRowid;
        if (state == Insert) {
            // An insert names all columns, so its text is the same for each row and is built once,
            // until finalizeAll clears the pointer.
            if (!insertSt) {
                QByteArray names, marks;
                for (size_t i = 0; i < cols.size(); ++i) {
                    names += (i ? ", " : "") + cols[i].quoted;
                    marks += i ? ", ?" : "?";
                }
                insertSt = stmt("INSERT INTO " + from + " (" + names + ") VALUES (" + marks + ")");
            }
            sqlite3_stmt* st = insertSt;
            sqlite3_reset(st);
            for (size_t i = 0; i < cols.size(); ++i)
                detail::bindValue(st, int(i) + 1, buf[i]);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE)
                failStep(st, rc);
            sqlite3_reset(st);
            // Read straight after the insert, because another insert on the same connection would
            // replace it.
            rowid = sqlite3_last_insert_rowid(s->db());
        } else {
            QByteArray set, mask;
            for (size_t i = 0; i < cols.size(); ++i) {
                mask += mod[i] ? '1' : '0';
                if (mod[i])
                    set += (set.isEmpty() ? "" : ", ") + cols[i].quoted + " = ?";
            }
            // If no field was set, nothing is written and the row is just searched for again.
            if (!set.isEmpty()) {
                sqlite3_stmt* st = stmt("UPDATE " + from + " SET " + set + " WHERE rowid = ?");
                sqlite3_reset(st);
                int n = 1;
                // Walks the columns in the same order as the loop that wrote the SET list; the
                // rowid takes the parameter after them.
                for (size_t i = 0; i < cols.size(); ++i)
                    if (mod[i])
                        detail::bindValue(st, n++, buf[i]);
                sqlite3_bind_int64(st, n, editRowid);
                const int rc = sqlite3_step(st);
                if (rc != SQLITE_DONE)
                    failStep(st, rc);
                sqlite3_reset(st);
                // Changing the column that is the rowid moves the row, so the old number must not
                // be used in the key.
                if (rowidField >= 0 && buf[rowidField].kind() == Value::Kind::Integer)
                    rowid = buf[rowidField].integer();
            }
        }
        // Stay on the row just written, at its place in the order.
        std::vector<Value> key;
        // Built from the buffer, so it has to be done before `buf` is cleared below. This is also
        // why edit() copies the whole row and not just the fields that change.
        key.reserve(order.size());
        for (const OrderCol& oc : order)
            key.push_back(oc.field < 0 ? Value(rowid) : buf[oc.field]);
        resetStream();
        pend = Pend::Key;
        pendKey = std::move(key);
        pendIncl = true;
        pendKeepFlags = false;
        state = Browse;
        buf.clear();
        mod.clear();
    }

    // Can be called repeatedly. An edit that is still open is dropped, not posted.
    void closeTable()
    {
        if (state == Inactive) {
            if (s)
                s->removeClient(this);
            s.reset();
            return;
        }
        // Statements go first: SQLite does not detach a database that is still being read.
        finalizeAll();
        if (s && s->isOpen()) {
            if (exclusiveHeld)
                s->unlockExclusive(schema);
            s->removeClient(this);
        }
        exclusiveHeld = false;
        state = Inactive;
        buf.clear();
        mod.clear();
        pend = Pend::None;
        released = false;
        s.reset();
    }
};

// ---- Table ----------------------------------------------------------------

Table::Table() : d(std::make_unique<Impl>()) {}

Table::Table(const QString& folder, const QString& fileName, const QString& index, Access access)
    : d(std::make_unique<Impl>())
{
    open(folder, fileName, index, access);
}

Table::~Table() = default;
// The moved-from Table has no Impl. open, close, isOpen, state and destruction allow for that; the
// other methods need a valid one.
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;

void Table::open(const QString& folder, const QString& fileName, const QString& index, Access access)
{
    if (!d)
        d = std::make_unique<Impl>();
    // The previous table is closed before the new one is tried, so if opening fails the object
    // ends up closed, not back on the old table.
    d->closeTable();
    Impl& t = *d;
    t.folderArg = folder;
    t.fileArg = fileName;
    t.indexArg = index;
    t.access = access;
    t.s = Session::get(folder);
    try {
        t.schema = t.s->attach(fileName);
        // The pin lasts until the end of the try block. By then the table is registered and its
        // state is Browse, which is when usesSchema begins to answer for it.
        Session::Pin pin(*t.s, t.schema);
        t.label = t.schema;
        t.table = t.s->tableOf(t.schema);
        t.from = detail::quoteId(t.schema) + "." + detail::quoteId(t.table);
        t.filter.clear();
        t.filterParams.clear();
        t.ranged = false;
        t.loadMeta();
        t.rebuildBase();
        if (access == Exclusive) {
            t.s->lockExclusive(t.schema, t.label);
            t.exclusiveHeld = true;
        }
        t.s->addClient(&t);
        t.state = Browse;
        // No row is read yet. The flags set below are provisional and are replaced by the first
        // call that needs a position.
        t.pend = Impl::Pend::First;
        t.eofF = t.bofF = true;
    } catch (...) {
        t.finalizeAll();
        t.state = Inactive;
        t.s.reset();
        throw;
    }
}

void Table::close()
{
    if (d)
        d->closeTable();
}

bool Table::isOpen() const { return d && d->state != Inactive; }
Table::State Table::state() const { return d ? d->state : Inactive; }
QString Table::folder() const { return d->s ? d->s->folder() : d->folderArg; }
QString Table::filePath() const { return d->s ? d->s->pathOf(d->schema) : QString(); }
QString Table::tableName() const { return d->label; }

void Table::setIndex(const QString& index)
{
    // An open edit is posted while the old order is still in force; the order is replaced only
    // after that.
    d->checkBrowse();
    d->ensureReady();
    d->finalizeShapes();
    d->indexArg = index;
    d->resolveIndex(index);
    d->ranged = false;
    d->rebuildBase();
    d->pend = Impl::Pend::First;
}

QStringList Table::indexFields() const { return d->indexFields; }

void Table::first()
{
    d->checkBrowse();
    d->ensureReady();
    // The pending move would be overtaken at once, so it is dropped rather than run.
    d->pend = Impl::Pend::None;
    d->doFirst();
}

void Table::last()
{
    d->checkBrowse();
    d->ensureReady();
    d->pend = Impl::Pend::None;
    d->doLast();
}

void Table::next()
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensurePosition();
    if (!t.onRow) {
        t.eofF = true;
        return;
    }
    if (t.fwd) {
        if (t.streamNext()) {
            t.bofF = t.eofF = false;
        } else {
            // Running off the end leaves no current row, so the cursor is put back on the last one
            // with eof set. A loop of "while not eof, next" therefore handles the last row once
            // and then stops.
            t.doLast();
            t.eofF = true;
        }
        return;
    }
    // The statement runs backwards, so a forward one is started strictly after the current key.
    // The key is copied because seek resets the statement it comes from.
    const std::vector<Value> key = t.captureKey();
    if (t.seek(key, true, false)) {
        t.bofF = t.eofF = false;
    } else {
        // Nothing follows: searches backwards, including the key itself, which returns to the same
        // row or, if it has just disappeared, to the one before it.
        t.seek(key, false, true);
        t.eofF = true;
    }
}

void Table::prior()
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensurePosition();
    if (!t.onRow) {
        t.bofF = true;
        return;
    }
    if (!t.fwd) {
        if (t.streamNext()) {
            t.bofF = t.eofF = false;
        } else {
            // The mirror of next(): past the beginning the cursor goes back to the first row and
            // bof is set.
            t.doFirst();
            t.bofF = true;
        }
        return;
    }
    const std::vector<Value> key = t.captureKey();
    if (t.seek(key, false, false)) {
        t.bofF = t.eofF = false;
    } else {
        t.seek(key, true, true);
        t.bofF = true;
    }
}

bool Table::eof() const
{
    // A pending move decides the flags, so it must be run before they are read.
    const_cast<Impl&>(*d).ensurePosition();
    return d->eofF;
}

bool Table::bof() const
{
    const_cast<Impl&>(*d).ensurePosition();
    return d->bofF;
}

bool Table::isEmpty()
{
    d->ensurePosition();
    // Tells whether a row is visible under the current filter and range, not whether the table
    // itself has none. During an edit or insert the answer is false.
    return !d->onRow && d->state == Browse;
}

int Table::recordCount()
{
    Impl& t = *d;
    t.ensureReady();
    // Counts under the current filter and range with a separate statement, so the cursor does not
    // move. A row being inserted is not counted until it is posted.
    QByteArray sql = "SELECT count(*) FROM " + t.from;
    if (!t.baseWhere.isEmpty())
        sql += " WHERE " + t.baseWhere;
    sqlite3_stmt* st = t.stmt(sql);
    sqlite3_reset(st);
    int n = 1;
    for (const Value& v : t.baseBinds)
        detail::bindValue(st, n++, v);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW)
        t.failStep(st, rc);
    const int count = sqlite3_column_int(st, 0);
    sqlite3_reset(st);
    return count;
}

void Table::refresh()
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensurePosition();
    if (t.onRow) {
        // Drops the running statement and remembers the key, so the next read runs a new search
        // and sees changes made meanwhile. If the row is gone, the following one takes its place.
        t.pendKey = t.captureKey();
        t.pend = Impl::Pend::Key;
        t.pendIncl = true;
        t.pendKeepFlags = true;
    } else {
        t.pend = Impl::Pend::First;
    }
    t.resetStream();
}

bool Table::findKey(const std::vector<Value>& values)
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensurePosition();
    std::vector<Value> key = t.normalizeKey(values);
    const bool had = t.onRow;
    std::vector<Value> saved;
    // The saved key is the full order, tie-breakers included, so a failed search can go back to
    // this very row and not just to one with the same index values.
    if (had)
        saved = t.captureKey();
    const bool e = t.eofF, b = t.bofF;
    if (t.seek(std::move(key), true, true, true)) {
        // Only the first range scan holds the rows equal to the key.
        if (t.segIdx == 0) {
            t.eofF = t.bofF = false;
            return true;
        }
    }
    t.resetStream();
    if (had) {
        // Going back is left pending, so a series of failed searches does not pay for a second
        // search each time.
        t.pend = Impl::Pend::Key;
        t.pendKey = std::move(saved);
        t.pendIncl = true;
        t.pendKeepFlags = true;
    } else {
        t.pend = Impl::Pend::First;
    }
    t.eofF = e;
    t.bofF = b;
    return false;
}

void Table::findNearest(const std::vector<Value>& values)
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensurePosition();
    std::vector<Value> key = t.normalizeKey(values);
    // Stops on the first row at or after the key. If all rows come before it, the cursor goes to
    // the last row with eof set.
    if (t.seek(std::move(key), true, true)) {
        t.eofF = t.bofF = false;
    } else {
        t.doLast();
        t.eofF = true;
    }
}

void Table::setRange(const std::vector<Value>& low, const std::vector<Value>& high)
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensureReady();
    t.low = t.normalizeKey(low);
    t.high = t.normalizeKey(high);
    bool equal = t.low.size() == t.high.size();
    for (size_t j = 0; equal && j < t.low.size(); ++j)
        equal = sameValue(t.low[j], t.high[j]);
    // Comparing a row value with NULL gives NULL, which matches no row, so nulls are accepted only
    // when both bounds are the same and rebuildBase can use IS NULL.
    for (const auto* v : {&t.low, &t.high})
        for (const Value& x : *v)
            if (x.isNull() && !equal)
                throw DbError(ErrorKind::Other,
                              QStringLiteral("Un rango de la tabla %1 no puede empezar o acabar en un valor nulo.")
                                  .arg(t.label),
                              t.label);
    t.ranged = true;
    t.rebuildBase();
    t.pend = Impl::Pend::First;
}

void Table::cancelRange()
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensureReady();
    t.ranged = false;
    t.low.clear();
    t.high.clear();
    t.rebuildBase();
    t.pend = Impl::Pend::First;
}

void Table::setFilter(const QString& condition, const std::vector<Value>& params)
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensureReady();
    t.filter = condition;
    t.filterParams = params;
    try {
        t.rebuildBase();
        // Check the condition now, where the caller can see what is wrong.
        sqlite3_stmt* st = t.s->prepare("SELECT 1 FROM " + t.from + (t.baseWhere.isEmpty() ? "" : " WHERE " + t.baseWhere), t.label);
        // The count covers range values as well as filter values, so the message subtracts the
        // former. If the filter has two question marks, one value is passed and the range binds
        // one, n is 3 and baseBinds holds 2: 3 - (2 - 1) = 2 expected, 1 received.
        const int n = sqlite3_bind_parameter_count(st);
        sqlite3_finalize(st);
        if (n != int(t.baseBinds.size()))
            throw DbError(ErrorKind::Other,
                          QStringLiteral("El filtro de la tabla %1 espera %2 valores y recibe %3.")
                              .arg(t.label)
                              .arg(n - int(t.baseBinds.size() - t.filterParams.size()))
                              .arg(t.filterParams.size()),
                          t.label);
    } catch (...) {
        // A rejected filter leaves the table with no filter at all, not with the previous one. The
        // range stays in force.
        t.filter.clear();
        t.filterParams.clear();
        t.rebuildBase();
        throw;
    }
    t.pend = Impl::Pend::First;
}

void Table::clearFilter() { setFilter(QString()); }

void Table::edit()
{
    Impl& t = *d;
    if (t.state == Edit || t.state == Insert)
        return;
    t.ensurePosition();
    // With no row to edit, as in an empty table, editing turns into inserting.
    if (!t.onRow) {
        append();
        return;
    }
    t.buf.clear();
    t.buf.reserve(t.cols.size());
    for (size_t i = 0; i < t.cols.size(); ++i)
        t.buf.push_back(detail::valueOfCell(detail::cellOf(t.cur, int(i) + 1)));
    t.mod.assign(t.cols.size(), 0);
    // The update finds its row by this number, so it does not depend on the cursor staying where
    // it is.
    t.editRowid = sqlite3_column_int64(t.cur, 0);
    t.state = Edit;
}

void Table::append()
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensureReady();
    // `defaults` has one value per column, which the insert needs because it binds all of them.
    t.buf = t.defaults;
    t.mod.assign(t.cols.size(), 0);
    t.editRowid = 0;
    t.state = Insert;
}

void Table::post() { d->post(); }

void Table::cancel()
{
    // Only the buffer is dropped. The stream is not touched, so the cursor is still on the row it
    // had before the edit or insert.
    if (d->state == Edit || d->state == Insert) {
        d->state = Browse;
        d->buf.clear();
        d->mod.clear();
    }
}

void Table::remove()
{
    Impl& t = *d;
    // A row being inserted is not in the file yet, so removing it means just forgetting it. For a
    // row being edited, the changes are dropped and the stored row is deleted.
    if (t.state == Insert) {
        cancel();
        return;
    }
    cancel();
    t.ensurePosition();
    if (!t.onRow)
        throw DbError(ErrorKind::Other, QStringLiteral("No hay ninguna fila que borrar en la tabla %1.").arg(t.label),
                      t.label);
    // Key and rowid are both read before the stream is reset, since the reset takes the row away.
    std::vector<Value> key = t.captureKey();
    const long long rowid = sqlite3_column_int64(t.cur, 0);
    t.resetStream();
    sqlite3_stmt* st = t.stmt("DELETE FROM " + t.from + " WHERE rowid = ?");
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        t.failStep(st, rc);
    sqlite3_reset(st);
    t.pend = Impl::Pend::Key;
    t.pendKey = std::move(key);
    // Exclusive, so the cursor goes to the row after the deleted one; if there is none,
    // ensurePosition goes to the last row.
    t.pendIncl = false;
    t.pendKeepFlags = false;
}

int Table::fieldCount() const { return int(d->cols.size()); }
// An index out of range throws here, through at(). The accessors that read or set by index do not
// check it.
QString Table::fieldName(int i) const { return d->cols.at(i).name; }
FieldDef Table::fieldDef(int i) const
{
    const Column& c = d->cols.at(i);
    return FieldDef{c.name, c.type, c.width};
}
int Table::fieldIndex(FieldName name) const { return d->field(name); }
bool Table::hasField(FieldName name) const { return d->findField(name) >= 0; }

// The readers by index go through cellAt, so they give the edit buffer during an edit or insert,
// and the current row otherwise. The readers by name first find the field, which throws if it does
// not exist.
QString Table::asString(int i) const { return detail::cellString(d->cellAt(i), d->origin(i)); }
long long Table::asInteger(int i) const { return detail::cellInteger(d->cellAt(i), d->origin(i)); }
Importe Table::asImporte(int i) const { return detail::cellImporte(d->cellAt(i), d->origin(i)); }
QDate Table::asDate(int i) const { return detail::cellDate(d->cellAt(i), d->origin(i)); }
bool Table::isNull(int i) const { return detail::cellIsNull(d->cellAt(i)); }
Value Table::value(int i) const { return detail::cellValue(d->cellAt(i), d->origin(i)); }

QString Table::asString(FieldName f) const { return asString(d->field(f)); }
long long Table::asInteger(FieldName f) const { return asInteger(d->field(f)); }
double Table::asFloat(FieldName f) const
{
    const int i = d->field(f);
    return detail::cellFloat(d->cellAt(i), d->origin(i));
}
bool Table::asBoolean(FieldName f) const
{
    const int i = d->field(f);
    return detail::cellBoolean(d->cellAt(i), d->origin(i));
}
Importe Table::asImporte(FieldName f) const { return asImporte(d->field(f)); }
QDate Table::asDate(FieldName f) const { return asDate(d->field(f)); }
bool Table::isNull(FieldName f) const { return isNull(d->field(f)); }
Value Table::value(FieldName f) const { return value(d->field(f)); }

void Table::setString(FieldName f, const QString& text) { d->setText(d->field(f), text); }
void Table::setInteger(FieldName f, long long v) { d->setField(d->field(f), Value(v)); }
// These setters leave conversion to the column's own type to setField, so an integer may be given
// to a field of another type as far as normalize accepts it.
void Table::setFloat(FieldName f, double v) { d->setField(d->field(f), Value(v)); }
void Table::setBoolean(FieldName f, bool v) { d->setField(d->field(f), Value(v)); }
void Table::setImporte(FieldName f, Importe v) { d->setField(d->field(f), Value(v)); }
void Table::setDate(FieldName f, const QDate& v) { d->setField(d->field(f), Value(v)); }
void Table::setNull(FieldName f) { d->setField(d->field(f), Value()); }
void Table::setValue(FieldName f, const Value& v) { d->setField(d->field(f), v); }
void Table::setValue(int i, const Value& v) { d->setField(i, v); }

long long Table::rowId() const
{
    // The number noted by edit() is enough, with no need to position the cursor.
    if (d->state == Edit)
        return d->editRowid;
    const_cast<Impl&>(*d).ensurePosition();
    return d->onRow ? sqlite3_column_int64(d->cur, 0) : 0;
}

bool Table::gotoRowId(long long rowId)
{
    Impl& t = *d;
    t.checkBrowse();
    t.ensureReady();
    QByteArray cols;
    // Reads the row's sort key directly by rowid, ignoring filter and range. If there is no such
    // row, the method returns false without having moved the cursor.
    for (const OrderCol& oc : t.order)
        cols += (cols.isEmpty() ? "" : ", ") + (oc.field < 0 ? QByteArray("rowid") : t.cols[oc.field].quoted);
    sqlite3_stmt* st = t.stmt("SELECT " + cols + " FROM " + t.from + " WHERE rowid = ?");
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, rowId);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            t.failStep(st, rc);
        return false;
    }
    std::vector<Value> key;
    // This SELECT has no leading rowid, so the columns are read from 0 and not from 1 as in the
    // stream.
    for (int j = 0; j < int(t.order.size()); ++j)
        key.push_back(detail::valueOfCell(detail::cellOf(st, j)));
    sqlite3_reset(st);
    t.pend = Impl::Pend::None;
    // The search obeys the filter and the range, so a row they hide is not reached and the cursor
    // stops on a later one. Comparing the rowid tells the two cases apart.
    if (t.seek(std::move(key), true, true) && sqlite3_column_int64(t.cur, 0) == rowId) {
        t.eofF = t.bofF = false;
        return true;
    }
    if (!t.onRow)
        t.doLast();
    return false;
}

} // namespace db
