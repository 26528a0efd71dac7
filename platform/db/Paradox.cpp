/*
 * Turns a Paradox table into rows of values. Opening reads the whole file into memory, proves its
 * structure from the raw bytes, and only then has pxlib open the same path and compares what it
 * read with those bytes. The field list built there gives the lengths by which each later row read
 * cuts one shared record buffer into values. Failures come back as false, with a message and a
 * flag telling bad content from other trouble. Rows can be read only between a successful open and
 * the next close or failed open.
 */
#include "platform/db/Paradox.h"

#include "platform/values/Win1252.h"

#include <QFile>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <iconv.h>
#include <set>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace db {

namespace {

// Paradox dates count days from 1 January of the year 1 (day 1).
constexpr qint64 kJulianDayOfDayZero = 1721425;
// 31 December 9999: no table of ours holds a later date.
constexpr qint64 kLastDay = 3652059;
// A double, so that timestamps, which count milliseconds, are compared and divided without being
// cast first.
constexpr double kMsPerDay = 86400000.0;

// The header as the file states it (little-endian numbers).
quint16 word(const QByteArray& b, int at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }
// The same two bytes read as a signed number: FF FF gives -1. Block headers need it, because an
// empty block states a negative offset.
qint16 signedWord(const QByteArray& b, int at) { return qint16(word(b, at)); }
// The low word comes first: bytes 78 56 34 12 give 0x12345678. Like word(), it checks no bounds,
// so the caller must know that the bytes are there.
quint32 longWord(const QByteArray& b, int at) { return quint32(word(b, at)) | quint32(word(b, at + 2)) << 16; }

// Bytes a field of `type` takes in the record for the size byte `size` of
// the header; 0 for a type or size no Paradox table holds.
int recordBytes(int type, int size)
{
    switch (type) {
    case pxfAlpha: case pxfBytes: return size >= 1 ? size : 0;
    // Types of fixed width must declare exactly that width; any other size yields 0, which makes
    // structureFault() refuse the table.
    case pxfShort: return size == 2 ? 2 : 0;
    case pxfLogical: return size == 1 ? 1 : 0;
    case pxfDate: case pxfLong: case pxfTime: case pxfAutoInc: return size == 4 ? 4 : 0;
    case pxfCurrency: case pxfNumber: case pxfTimestamp: return size == 8 ? 8 : 0;
    // The size byte of a BCD field holds its decimals; the value is 17 bytes.
    case pxfBCD: return size <= 32 ? 17 : 0;
    // A blob keeps a 10-byte reference after the bytes it shows in the record.
    case pxfMemoBLOb: case pxfBLOb: case pxfFmtMemoBLOb: case pxfOLE: case pxfGraphic: return size >= 10 ? size : 0;
    default: return 0;
    }
}

// Called by pxlib with the pointer given to PX_new3, here the table's error_, so the last message
// pxlib gives is the one kept.
void onPxError(pxdoc_t*, int, const char* msg, void* data)
{
    if (data && msg)
        *static_cast<QString*>(data) = QString::fromLocal8Bit(msg).trimmed();
}

// A static object of this type in the ParadoxTable constructor starts pxlib once per process,
// before the first table uses it.
struct PxLibrary {
    PxLibrary() { PX_boot(); }
};

// Bytes of an old DOS code page through the C library's iconv.
QString viaIconv(const QByteArray& raw, int codePage, bool* ok)
{
    *ok = false;
    // Code page 850, for instance, is asked for as "CP850".
    const QByteArray from = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-8", from.constData());
    if (cd == iconv_t(-1))
        return {};
    // A UTF-8 character takes at most 4 bytes, so 10 bytes of a single-byte page fit easily in the
    // 44 reserved here.
    QByteArray out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.constData());
    size_t inLeft = size_t(raw.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    // iconv moves its pointers and lowers outLeft as it writes, so the text's length is the buffer
    // size less what is left.
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // Bytes the code page does not define end here with *ok still false, and decode() then turns
    // to the Windows table.
    if (r == size_t(-1))
        return {};
    *ok = true;
    return QString::fromUtf8(out.constData(), int(out.size() - qsizetype(outLeft)));
}

} // namespace

bool ParadoxTable::Field::numeric() const
{
    switch (type) {
    case pxfShort: case pxfLong: case pxfAutoInc: case pxfNumber: case pxfCurrency: case pxfBCD:
        return true;
    default:
        return false;
    }
}

ParadoxTable::ParadoxTable() { static PxLibrary boot; }

ParadoxTable::~ParadoxTable() { close(); }

// Checks run from the fixed header to the field list, the names and the block chain, and stop at
// the first fault. Later steps lean on earlier ones: the record size is known to be positive
// before it divides, and the header size to lie inside the file before it bounds the names.
QString ParadoxTable::structureFault(const QByteArray& b)
{
    const qint64 size = b.size();
    if (size < 0x58)
        return QStringLiteral("cabecera incompleta");
    const int recordSize = word(b, 0x00);
    const int headerSize = word(b, 0x02);
    const int fileType = uchar(b[0x04]);
    const int maxTableSize = uchar(b[0x05]);
    // Read as signed, so a count with its top bit set turns negative and is refused below.
    const qint64 numRecords = qint32(longWord(b, 0x06));
    const int firstBlock = word(b, 0x0E);
    const int numFields = word(b, 0x21);
    const int version = uchar(b[0x39]);
    // Only the two kinds of data file pass, with or without a primary index; index files share the
    // extension family but hold no rows to convert.
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        return QStringLiteral("no es un fichero de datos");
    if (version < 3 || version > 0x0C)
        return QStringLiteral("versión de tabla desconocida");
    if (headerSize < 0x58 || headerSize > size)
        return QStringLiteral("tamaño de cabecera incorrecto");
    if (recordSize <= 0 || numFields <= 0 || numFields > 255 || numRecords < 0)
        return QStringLiteral("estructura de registro incorrecta");
    switch (maxTableSize) {
    case 1: case 2: case 3: case 4: case 8: case 16: case 32: break;
    default: return QStringLiteral("tamaño de bloque incorrecto");
    }
    // No table of ours was ever protected by a password (0xff00ff00 is how
    // newer versions say "none"); pxlib's decryption of a bogus key can take
    // for ever.
    const quint32 encryption1 = longWord(b, 0x25);
    if ((encryption1 != 0 && encryption1 != 0xff00ff00u) || (version >= 5 && longWord(b, 0x5C) != 0))
        return QStringLiteral("tabla protegida con contraseña");

    // Field types and sizes, then the table name and the field names.
    int at = version >= 5 ? 0x78 : 0x58;
    // Each field has one type byte and one size byte here. With 10 fields and version 5 the list
    // ends at 0x78 + 20 = 140, which the header must reach.
    if (at + 2 * numFields > headerSize)
        return QStringLiteral("lista de campos incompleta");
    qint64 total = 0;
    for (int i = 0; i < numFields; ++i, at += 2) {
        const int bytes = recordBytes(uchar(b[at]), uchar(b[at + 1]));
        if (bytes == 0)
            return QStringLiteral("el campo %1 tiene un tipo o una longitud incorrectos").arg(i + 1);
        total += bytes;
    }
    // readRow() finds each field by adding up the lengths before it, so the sum must match the
    // record exactly.
    if (total != recordSize)
        return QStringLiteral("los campos no ocupan el registro");
    // This may step past the end of the header; the loop below tests `at` before it searches. With
    // 10 fields in version 0x0C the step is 4 + 40 + 261 = 305 bytes.
    at += 4 + 4 * numFields + (version >= 0x0C ? 261 : 79);
    for (int i = 0; i < numFields; ++i) {
        // The closing zero must lie inside the header too: one found later, among the records,
        // would end a name that runs out of its area.
        const int end = at < headerSize ? int(b.indexOf('\0', at)) : -1;
        if (end < 0 || end >= headerSize || end - at > 25)
            return QStringLiteral("nombre del campo %1 incorrecto").arg(i + 1);
        at = end + 1;
    }

    // The block chain: every block inside the file, each once, and the
    // records they hold as many as the header says.
    const qint64 blockSize = qint64(maxTableSize) * 0x400;
    // Whole blocks only. A 2048-byte header and 12288 bytes of 4096-byte blocks give 3; a partial
    // block at the end is not counted, so a link to it is refused.
    const qint64 blocks = (size - headerSize) / blockSize;
    // Six bytes of each block are its own header: with 4096-byte blocks and 100-byte records, 4090
    // / 100 leaves room for 40.
    const qint64 perBlock = (blockSize - 6) / recordSize;
    std::set<int> seen;
    qint64 records = 0;
    // Blocks are numbered from 1 and a link of 0 ends the chain. The set of visited numbers
    // guarantees that the loop ends.
    for (int n = firstBlock; n != 0;) {
        if (n > blocks)
            return QStringLiteral("el bloque %1 queda fuera del fichero").arg(n);
        if (!seen.insert(n).second)
            return QStringLiteral("la cadena de bloques vuelve al bloque %1").arg(n);
        const qint64 start = headerSize + (n - 1) * blockSize;
        const int last = signedWord(b, int(start + 4));
        // The block states the offset of its last record, not a count. With 100-byte records, 300
        // means 4 records and -100 means none; 250 is refused because it falls inside a record,
        // and -200 because it is below the empty mark.
        if ((last + recordSize) % recordSize != 0 || last < -recordSize || (last + recordSize) / recordSize > perBlock)
            return QStringLiteral("el bloque %1 declara un número de registros incorrecto").arg(n);
        records += (last + recordSize) / recordSize;
        n = word(b, int(start));
    }
    if (records != numRecords)
        return QStringLiteral("la tabla declara %1 registros y sus bloques guardan %2").arg(numRecords).arg(records);
    return {};
}

// Closing comes first, so a failed open leaves no handle and no fields behind; close() leaves the
// error alone. It returns false so that callers can report and leave in one statement.
bool ParadoxTable::fail(const QString& why, bool damaged)
{
    close();
    error_ = why;
    damaged_ = damaged;
    return false;
}

bool ParadoxTable::isSqliteFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The 16 bytes include the closing zero, hence the explicit length. A shorter file gives fewer
    // bytes and compares unequal.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

void ParadoxTable::close()
{
    // The pointer is cleared so that closing twice, or destroying a closed table, does nothing
    // more. The error and the damaged flag stay for the caller to read.
    if (doc_) {
        PX_close(doc_);
        PX_delete(doc_);
        doc_ = nullptr;
    }
    fields_.clear();
    record_.clear();
}

bool ParadoxTable::open(const QString& path)
{
    close();
    error_.clear();
    damaged_ = false;
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("No existe ") + path, false);
    if (isSqliteFile(path))
        return fail(path + QStringLiteral(" no es una tabla Paradox"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("No se puede leer ") + path + QStringLiteral(": ") + file.errorString(), false);
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a read error, so without this test a disk fault
    // would be taken for a damaged table.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("No se puede leer ") + path + QStringLiteral(": ") + file.errorString(), false);
    file.close();
    if (const QString why = structureFault(bytes); !why.isEmpty())
        return fail(path + QStringLiteral(" no es una tabla Paradox legible: ") + why);

    // pxlib keeps the address of error_ for its messages while the document lives, which holds
    // because the table can be neither copied nor moved.
    doc_ = PX_new3(onPxError, nullptr, nullptr, nullptr, &error_);
    if (!doc_)
        return fail(QStringLiteral("Sin memoria"), false);
    // A document that never opened is deleted here without PX_close. With doc_ null, the close()
    // inside fail() then leaves it alone.
    if (PX_open_file(doc_, QFile::encodeName(path).constData()) < 0) {
        const QString e = error_;
        PX_delete(doc_);
        doc_ = nullptr;
        return fail(path + QStringLiteral(" no es una tabla Paradox legible") + (e.isEmpty() ? QString() : ": " + e));
    }
    // What pxlib read must be what was checked.
    pxhead_t* h = doc_->px_head;
    // pxlib opened the path by itself, after the bytes were read, so its header is compared with
    // them before its figures are used.
    if (!h || h->px_numfields != int(uchar(bytes[0x21]) | uchar(bytes[0x22]) << 8)
        || h->px_recordsize != int(uchar(bytes[0]) | uchar(bytes[1]) << 8) || h->px_numrecords < 0
        || h->px_encryption != 0)
        return fail(path + QStringLiteral(" no es una tabla Paradox legible"));
    // Must be set before the loop below, since decode() uses it for the field names.
    codePage_ = h->px_doscodepage;
    pxfield_t* f = PX_get_fields(doc_);
    int total = 0;
    for (int i = 0; i < h->px_numfields; ++i) {
        Field fd;
        fd.name = decode(QByteArray(f[i].px_fname ? f[i].px_fname : ""));
        fd.type = f[i].px_ftype;
        fd.length = f[i].px_flen;
        fd.decimals = f[i].px_fdc;
        total += fd.length;
        fields_.append(fd);
    }
    // The lengths pxlib reports, not the checked size bytes, drive the offsets in readRow(); this
    // keeps them inside the record buffer.
    if (total != h->px_recordsize)
        return fail(path + QStringLiteral(": estructura de registro incorrecta"));
    record_.resize(h->px_recordsize);
    return true;
}

int ParadoxTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ParadoxTable::rowCount() const { return doc_ ? PX_get_num_records(doc_) : 0; }

// Pure ASCII skips the conversion. Other text goes through iconv when the table names a page other
// than 1252, and through the Windows table otherwise or when iconv fails.
QString ParadoxTable::decode(const QByteArray& raw) const
{
    bool ascii = true;
    for (char c : raw)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(raw);
    // The Windows code page (and tables that name none) decode by our own table.
    if (codePage_ != 0 && codePage_ != 1252) {
        bool ok = false;
        const QString s = viaIconv(raw, codePage_, &ok);
        if (ok)
            return s;
    }
    return Win1252::decodifica(raw);
}

// Unlike fail(), this leaves the table open, so the caller may go on to other rows. The message
// counts records from 1.
bool ParadoxTable::badValue(int row, const Field& f)
{
    error_ = QStringLiteral("Registro %1: el campo %2 tiene un valor fuera de rango").arg(row + 1).arg(f.name);
    damaged_ = true;
    return false;
}

// A row number out of range returns false without touching the error. When a field is refused,
// `out` holds just the values before it, so it is of use only after true.
bool ParadoxTable::readRow(int i, std::vector<Value>& out)
{
    out.clear();
    if (!doc_ || i < 0 || i >= rowCount())
        return false;
    char* rec = record_.data();
    if (!PX_get_record(doc_, i, rec)) {
        error_ = QStringLiteral("Registro %1 ilegible").arg(i + 1);
        damaged_ = true;
        return false;
    }
    int offset = 0;
    for (const Field& f : fields_) {
        char* p = rec + offset;
        // Advanced before the value is read, so a case that leaves early still puts the next field
        // at its right place.
        offset += f.length;
        Value v;
        switch (f.type) {
        case pxfAlpha:
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: {
            // A memo keeps its first bytes in the record; the rest lives in a
            // .MB file that backups never carried.
            const int len = f.type == pxfAlpha ? f.length : f.length - 10;
            if (len <= 0)
                break;
            // Copied by length because a text that fills its field has no closing zero. A text of
            // nothing but blanks ends up Null.
            QByteArray raw(p, len);
            const int nul = raw.indexOf('\0');
            if (nul >= 0)
                raw.truncate(nul);
            while (!raw.isEmpty() && raw.endsWith(' '))
                raw.chop(1);
            if (!raw.isEmpty())
                v = Value(decode(raw));
            break;
        }
        case pxfShort: {
            short s = 0;
            // Here and in the cases below, a result of zero or less from pxlib leaves the value
            // Null.
            if (PX_get_data_short(doc_, p, f.length, &s) > 0)
                v = Value(int(s));
            break;
        }
        case pxfLong:
        case pxfAutoInc: {
            long l = 0;
            if (PX_get_data_long(doc_, p, f.length, &l) > 0)
                v = Value(l);
            break;
        }
        case pxfNumber:
        case pxfCurrency: {
            double d = 0;
            if (PX_get_data_double(doc_, p, f.length, &d) > 0) {
                if (!std::isfinite(d))
                    return badValue(i, f);
                v = Value(d);
            }
            break;
        }
        case pxfBCD: {
            char* s = nullptr;
            // pxlib allocates the string, so it goes back through the document's own free
            // function, also when the call gave no value.
            if (PX_get_data_bcd(doc_, reinterpret_cast<unsigned char*>(p), f.decimals, &s) > 0 && s)
                v = Value(QString::fromLatin1(s).trimmed());
            if (s)
                doc_->free(doc_, s);
            break;
        }
        case pxfDate: {
            long l = 0;
            // An empty field reads as zero or less.
            if (PX_get_data_long(doc_, p, f.length, &l) > 0 && l > 0) {
                if (l > kLastDay)
                    return badValue(i, f);
                // Day 1 becomes Julian day 1721426, which is 1 January of the year 1.
                v = Value(QDate::fromJulianDay(qint64(l) + kJulianDayOfDayZero));
            }
            break;
        }
        case pxfTimestamp: {
            double d = 0;
            // Written as a negation so that NaN gets past this test and is refused by the next
            // one, instead of passing for an empty field.
            if (PX_get_data_double(doc_, p, f.length, &d) > 0 && !(d <= 0)) {
                // Compared as a double: a huge one (or NaN) must never reach the cast.
                if (!(d >= kMsPerDay && d < (kLastDay + 1) * kMsPerDay))
                    return badValue(i, f);
                // The time of day is dropped: 129600000 ms is a day and a half, and gives day 1.
                v = Value(QDate::fromJulianDay(qint64(d / kMsPerDay) + kJulianDayOfDayZero));
            }
            break;
        }
        case pxfTime: {
            long l = 0;
            // Zero is a real time here, midnight, whereas in a date it means empty. For example,
            // 45296000 ms gives "12:34:56".
            if (PX_get_data_long(doc_, p, f.length, &l) > 0 && l >= 0) {
                if (l >= 86400000L)
                    return badValue(i, f);
                v = Value(QTime::fromMSecsSinceStartOfDay(int(l)).toString(QStringLiteral("hh:mm:ss")));
            }
            break;
        }
        case pxfLogical: {
            char b = 0;
            if (PX_get_data_byte(doc_, p, f.length, &b) > 0)
                v = Value(b ? 1 : 0);
            break;
        }
        default:
            break;   // graphics, OLE, bytes: nothing of ours holds them
        }
        // Pushed for every type, read or not, so that positions in `out` match those in fields().
        out.push_back(v);
    }
    return true;
}

} // namespace db
