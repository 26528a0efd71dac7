// Loadable SQLite extension with the ES_CI collation of the program, for
// the stock sqlite3 tool and other programs that open the user's tables:
//   sqlite3 -cmd ".load /path/to/programa/es_ci" TERCEROS.DB "select count(*) from TERCEROS"
// Without it every statement touching an index on names fails with "no such
// collation sequence: ES_CI", and a write of ASIENTOS.DB with "no such
// function: DIEZMILESIMAS" (its per-line totals are kept by triggers).
#include "platform/db/EsCi.h"
#include "platform/db/Session.h"
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return db::detail::esCiCompareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

int registra(sqlite3* db, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    const int rc = sqlite3_create_collation_v2(db, "ES_CI", SQLITE_UTF8, nullptr, collate, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return db::detail::registerFunctions(db);
}

} // namespace

// ".load es_ci" looks for sqlite3_esci_init; other loaders for the generic name.
extern "C" __attribute__((visibility("default"))) int sqlite3_esci_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    return registra(db, api);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    return registra(db, api);
}
