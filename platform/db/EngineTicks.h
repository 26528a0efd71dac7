#pragma once
// While it lives, `tick` runs every few thousand steps of the engine inside
// the long statements of this thread's connection to the folder (a REINDEX,
// a large UPDATE): enough to keep a window painted. It must not use the
// database itself.
#include <QString>
#include <functional>
#include <memory>

namespace db {

class EngineTicks {
public:
    EngineTicks(const QString& folder, std::function<void()> tick, int steps = 20000);
    ~EngineTicks();
    EngineTicks(const EngineTicks&) = delete;
    EngineTicks& operator=(const EngineTicks&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
