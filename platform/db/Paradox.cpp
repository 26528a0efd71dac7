#include "platform/db/Paradox.h"

#include "platform/values/Win1252.h"

#include <QFile>
#include <QTime>

#include <cstdlib>
#include <iconv.h>
// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace db {

namespace {

// Paradox dates count days from 1 January of the year 1 (day 1).
constexpr qint64 kJulianDayOfDayZero = 1721425;

void onPxError(pxdoc_t*, int, const char* msg, void* data)
{
    if (data && msg)
        *static_cast<QString*>(data) = QString::fromLocal8Bit(msg).trimmed();
}

struct PxLibrary {
    PxLibrary() { PX_boot(); }
};

// Bytes of an old DOS code page through the C library's iconv.
QString viaIconv(const QByteArray& raw, int codePage, bool* ok)
{
    *ok = false;
    const QByteArray from = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-8", from.constData());
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.constData());
    size_t inLeft = size_t(raw.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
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

bool ParadoxTable::isSqliteFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

void ParadoxTable::close()
{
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
    if (!QFile::exists(path)) {
        error_ = QStringLiteral("No existe ") + path;
        return false;
    }
    if (isSqliteFile(path)) {
        error_ = path + QStringLiteral(" no es una tabla Paradox");
        return false;
    }
    doc_ = PX_new3(onPxError, nullptr, nullptr, nullptr, &error_);
    if (!doc_) {
        error_ = QStringLiteral("Sin memoria");
        return false;
    }
    if (PX_open_file(doc_, QFile::encodeName(path).constData()) < 0) {
        const QString e = error_;
        PX_delete(doc_);
        doc_ = nullptr;
        error_ = path + QStringLiteral(" no es una tabla Paradox legible") + (e.isEmpty() ? QString() : ": " + e);
        return false;
    }
    pxhead_t* h = doc_->px_head;
    if (!h || h->px_numfields <= 0 || h->px_recordsize <= 0) {
        close();
        error_ = path + QStringLiteral(" no es una tabla Paradox legible");
        return false;
    }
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
    if (total > h->px_recordsize) {
        close();
        error_ = path + QStringLiteral(": estructura de registro incorrecta");
        return false;
    }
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

bool ParadoxTable::readRow(int i, std::vector<Value>& out)
{
    out.clear();
    if (!doc_ || i < 0 || i >= rowCount())
        return false;
    char* rec = record_.data();
    if (!PX_get_record(doc_, i, rec)) {
        error_ = QStringLiteral("Registro %1 ilegible").arg(i + 1);
        return false;
    }
    int offset = 0;
    for (const Field& f : fields_) {
        char* p = rec + offset;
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
            if (PX_get_data_double(doc_, p, f.length, &d) > 0)
                v = Value(d);
            break;
        }
        case pxfBCD: {
            char* s = nullptr;
            if (PX_get_data_bcd(doc_, reinterpret_cast<unsigned char*>(p), f.decimals, &s) > 0 && s)
                v = Value(QString::fromLatin1(s).trimmed());
            if (s)
                doc_->free(doc_, s);
            break;
        }
        case pxfDate: {
            long l = 0;
            if (PX_get_data_long(doc_, p, f.length, &l) > 0 && l > 0)
                v = Value(QDate::fromJulianDay(qint64(l) + kJulianDayOfDayZero));
            break;
        }
        case pxfTimestamp: {
            double d = 0;
            if (PX_get_data_double(doc_, p, f.length, &d) > 0 && d > 0)
                v = Value(QDate::fromJulianDay(qint64(d / 86400000.0) + kJulianDayOfDayZero));
            break;
        }
        case pxfTime: {
            long l = 0;
            if (PX_get_data_long(doc_, p, f.length, &l) > 0)
                v = Value(QTime::fromMSecsSinceStartOfDay(int(l)).toString(QStringLiteral("hh:mm:ss")));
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
        out.push_back(v);
    }
    return true;
}

} // namespace db
