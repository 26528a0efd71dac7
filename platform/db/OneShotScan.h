#pragma once
// One pass over every row of a large table file, read once and let go.
// While the guard lives the file's page cache is held to SQLite's default
// (2000 KiB): pages are taken as they are read, and a scan through the
// larger cache a session gives a large file pays fresh memory for every page
// instead of reusing a few hundred hot ones. Pages the open transaction
// wrote stay in memory meanwhile: none is spilled to the file to make room
// (the cache grows past the bound instead). A scan that reads most of the
// file's pages may ask for them mapped: a file of up to 64 MB on a local
// disk is then read without a call to the system and a copy for each page
// (mapping costs a fault for each stretch of the file first touched, so a
// read of a few scattered rows gains nothing). The settings in force before
// come back when the guard ends, on an exception too. Its statements end
// before it does (the guard made first): a mapping still in use by an open
// statement stays mapped until the file is let go.
//
//   {
//       db::OneShotScan scan(RutaDatos, "ASIENTOS.DB", db::OneShotScan::Pages::Mapped);
//       db::Query q(RutaDatos, "SELECT ... FROM ASIENTOS ...");
//       for (q.open(); !q.eof(); q.next()) ...
//   }
#include <QString>
#include <memory>

namespace db {

class OneShotScan {
public:
    enum class Pages { Cached, Mapped };
    OneShotScan(const QString& folder, const QString& table, Pages pages = Pages::Cached);
    ~OneShotScan();
    OneShotScan(const OneShotScan&) = delete;
    OneShotScan& operator=(const OneShotScan&) = delete;

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace db
