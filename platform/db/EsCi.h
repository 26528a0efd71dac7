#pragma once
// The ES_CI order on UTF-8 text (see EsCi.cpp). Needs QtCore only, so the
// loadable extension for the stock sqlite3 tool is built from it too.

#include <string>

namespace db::detail {

// <0, 0, >0 like strcmp; malformed UTF-8 bytes count as themselves.
int esCiCompareUtf8(const char* a, int na, const char* b, int nb);

// The text with every character replaced by one ES_CI holds equal to it (the
// base letter in lower case, "ñ" kept), so texts equal under ES_CI fold alike
// and a LIKE over folded texts finds what the collation would call equal.
std::string esCiFoldUtf8(const char* a, int na);

} // namespace db::detail
