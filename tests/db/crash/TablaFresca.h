#pragma once
// The work table the fresh-table tests fill, in the test and in the child
// process killed in the middle of a fill.
#include "platform/db/Schema.h"

namespace dbtest {

inline db::TableSchema work()
{
    db::TableSchema s;
    s.fileName = QStringLiteral("W.DB");
    s.fields = {{"REGISTRO", db::FieldType::Integer, 0}, {"PARTIDA", db::FieldType::Text, 7},
                {"DESCRIPCION", db::FieldType::Text, 1000}};
    s.primaryKey = {"REGISTRO"};
    s.indexes = {{"_PARTIDA", {"PARTIDA"}, false, true}};
    return s;
}

} // namespace dbtest
