#pragma once
// Internal to the database layer: a file layer over the system's one that
// notes the system error of each file call that fails.
//
// The engine keeps a connection's system error only for some failures (not
// for a commit's own sync, for one): what it reports then is the error of an
// earlier failure. The layer notes the error where the call returns, for
// the thread that made it (a connection is used by one thread at a time);
// a session forgets the notes as each of its statements starts.

struct sqlite3;

namespace db::detail {

// The name of the layer over the file layer that is the default now (made
// and registered on first use), for sqlite3_open_v2: another layer made
// default before (a test's) stays beneath it.
const char* fileLayerName();

// Forgets the failures noted on this thread.
void forgetFileErrors();

// The system error of the newest failure noted on this thread with the
// extended result code `code` (else with its primary code); false when
// none was noted.
bool fileErrno(int code, int* sysErrno);

// How many pages of mapped files were found cut off by another program so
// far (each read of one then fails with SQLITE_IOERR_MMAP).
unsigned mappedFaults();
// Whether the file attached as `schema` is one of those.
bool changedUnderUs(sqlite3* db, const char* schema);
// The count of faults just after the file's first one; 0 when it has none.
unsigned changedUnderUsAt(sqlite3* db, const char* schema);

// Calls fn(arg) once, on this thread, when the lock the engine last found
// busy here is taken (that file, at that level or above): the end of a
// wait, seen without timing every statement. nullptr forgets it.
void onBusyLockTaken(void (*fn)(void*), void* arg);
// Whether fn(arg) is the one waiting.
bool waitsForBusyLock(void* arg);

// Makes the connection forget the noted failures as each statement starts.
void forgetFileErrorsPerStatement(sqlite3* db);

} // namespace db::detail
