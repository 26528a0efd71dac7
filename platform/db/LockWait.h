#pragma once
// Waiting for a table file another connection (of any program) holds.
#include <functional>
#include <memory>

namespace db {

// How long a statement waits for a file another connection holds before it
// fails with LockedError: 30 s unless set. Writers of this program take
// turns meanwhile, none kept out by another that posts on.
void setLockWaitMs(int ms);
int lockWaitMs();
// What is shown while a wait lasts: called once a wait has taken a moment,
// on the thread that waits; what it returns is let go when the wait ends.
void setLockWaitNotice(std::function<std::shared_ptr<void>()> notice);

// While it lives, the statements of this thread do not wait: a file another
// connection holds fails them at once with LockedError. For work that has
// another way to go (a reader helping one that already holds the file must
// not queue behind a writer that waits for that one).
class NoLockWait {
public:
    NoLockWait();
    ~NoLockWait();
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;
private:
    bool before_;
};

} // namespace db
