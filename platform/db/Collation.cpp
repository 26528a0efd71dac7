// The ES_CI collation on every connection of the layer (order: EsCi.cpp).
#include "platform/db/Database.h"
#include "platform/db/EsCi.h"
#include "platform/db/Session.h"
#include <QString>
#include <sqlite3.h>

namespace db {
namespace {

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return detail::esCiCompareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

namespace detail {

void registerCollation(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "ES_CI", SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace detail

int compareEsCi(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return detail::esCiCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

} // namespace db
