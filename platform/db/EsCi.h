#pragma once
// The ES_CI order on UTF-8 text (see EsCi.cpp). Needs QtCore only, so the
// loadable extension for the stock sqlite3 tool is built from it too.

namespace db::detail {

// <0, 0, >0 like strcmp; malformed UTF-8 bytes count as themselves.
int esCiCompareUtf8(const char* a, int na, const char* b, int nb);

} // namespace db::detail
