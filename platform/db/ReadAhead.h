#pragma once
// Rows passed between the caller's thread and a worker thread of its own, so
// that a long run of rows in a set order overlaps what is done with them:
//
// - ReadAhead: the worker reads (a ledger's rows from the journal) while the
//   caller uses the rows read so far (writes them, draws them);
// - WriteBehind: the caller hands rows over and goes on while the worker
//   writes them (a work table's fresh file).
//
// A worker's queries get connections of that thread's own (the sessions are
// per thread), closed when it ends, before the caller may touch the files;
// their sorts hold at most kWorkerSortKiB in memory, spilling past it.
// At most `batches` batches of `batch` rows wait, so the memory stays
// bounded whatever the number of rows; a row handed over is copied.
//
//   db::ReadAhead<Row> rows([&](const auto& put) { for (...) put(row); });
//   while (const Row* r = rows.next()) use(*r);
//
//   db::WriteBehind<Row> out([&](const auto& next) { while (const Row* r = next()) write(*r); });
//   for (...) out.put(row);
//   out.finish();
#include "platform/db/Database.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace db {

// The rows on their way, in batches, from one producing thread to one
// consuming thread.
template <class T>
class Channel {
public:
    struct Stopped {};   // the consumer has gone

    Channel(size_t batch, size_t batches) : batch_(batch ? batch : 1), batches_(batches ? batches : 1)
    {
        filling_.reserve(batch_);
    }

    // Producer: a row; waits while the consumer is behind. Throws what the
    // consumer stopped with, or Stopped.
    void put(const T& row)
    {
        filling_.push_back(row);
        if (filling_.size() >= batch_)
            hand();
    }
    // Producer: no more rows; or no more because of `error`, which the
    // consumer meets after the rows put before it.
    void finish(std::exception_ptr error = nullptr)
    {
        if (!filling_.empty()) {
            try {
                hand();
            } catch (...) {   // the consumer has gone: nobody wants them
            }
        }
        filling_.clear();
        std::lock_guard<std::mutex> l(m_);
        error_ = error;
        done_ = true;
        ready_.notify_all();
    }

    // Producer: no more rows, and those waiting are dropped: the consumer's
    // next() throws `error` at once.
    void abandon(std::exception_ptr error)
    {
        filling_.clear();
        std::lock_guard<std::mutex> l(m_);
        queue_.clear();
        error_ = error;
        done_ = true;
        ready_.notify_all();
    }

    // Consumer: the next row, or null after the last; throws what the
    // producer finished with.
    const T* next()
    {
        if (++i_ < current_.size())
            return &current_[i_];
        std::unique_lock<std::mutex> l(m_);
        if (!current_.empty())   // handed back to be filled again: no allocation per batch
            spare_.push_back(std::move(current_));
        current_.clear();
        i_ = 0;
        waiting_ = true;
        ready_.notify_all();
        ready_.wait(l, [&] { return !queue_.empty() || done_; });
        if (queue_.empty()) {
            if (error_)
                std::rethrow_exception(std::exchange(error_, nullptr));
            return nullptr;
        }
        current_ = std::move(queue_.front());
        queue_.pop_front();
        l.unlock();
        space_.notify_one();
        return &current_[0];
    }
    // Consumer: gone; the producer's next hand-over throws `error` (or
    // Stopped when none).
    void stop(std::exception_ptr error = nullptr)
    {
        std::lock_guard<std::mutex> l(m_);
        stopped_ = true;
        stopError_ = error;
        queue_.clear();
        spare_.clear();
        space_.notify_all();
        ready_.notify_all();
    }

    // Waits until the consumer first asks for a row or stops.
    void waitForConsumer()
    {
        std::unique_lock<std::mutex> l(m_);
        ready_.wait(l, [&] { return waiting_ || stopped_; });
    }
    std::exception_ptr stopError()
    {
        std::lock_guard<std::mutex> l(m_);
        return stopError_;
    }

private:
    void hand()
    {
        std::unique_lock<std::mutex> l(m_);
        space_.wait(l, [&] { return stopped_ || queue_.size() < batches_; });
        if (stopped_) {
            filling_.clear();
            if (stopError_)
                std::rethrow_exception(stopError_);
            throw Stopped{};
        }
        queue_.push_back(std::move(filling_));
        filling_.clear();
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
            filling_.clear();
        }
        filling_.reserve(batch_);
        l.unlock();
        ready_.notify_all();
    }

    const size_t batch_, batches_;
    std::mutex m_;
    std::condition_variable ready_, space_;
    std::deque<std::vector<T>> queue_;
    std::vector<std::vector<T>> spare_;
    std::exception_ptr error_, stopError_;
    bool done_ = false, stopped_ = false, waiting_ = false;
    std::vector<T> filling_;   // the producer's
    std::vector<T> current_;   // the consumer's
    size_t i_ = 0;
};

constexpr qint64 kWorkerSortKiB = 32 * 1024;

namespace detail {
// A worker thread's whole run: its sorts bounded, what it throws kept (but
// Quiet, the other side's way of ending it), and its own connections closed
// before the other side may touch the files.
template <class Quiet, class Body>
std::exception_ptr runWorker(const Body& body)
{
    setThreadSortMemory(kWorkerSortKiB);
    std::exception_ptr error;
    try {
        body();
    } catch (const Quiet&) {
    } catch (...) {
        error = std::current_exception();
    }
    try {
        closeAll();
    } catch (...) {
    }
    return error;
}
} // namespace detail

// The producer on a worker thread: next() gives its rows in the order they
// were put, then null; what it threw is thrown there, after the rows it put
// before. Going away before the end (the caller stopped, or threw) stops the
// producer at its next put and waits for the thread.
template <class T>
class ReadAhead {
public:
    using Put = std::function<void(const T&)>;
    using Producer = std::function<void(const Put&)>;

    explicit ReadAhead(Producer producer, size_t batch = 256, size_t batches = 8) : channel_(batch, batches)
    {
        thread_ = std::thread([this, p = std::move(producer)] {
            channel_.finish(detail::runWorker<typename Channel<T>::Stopped>(
                [&] { p([this](const T& row) { channel_.put(row); }); }));
        });
    }
    ~ReadAhead()
    {
        channel_.stop();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    const T* next() { return channel_.next(); }

private:
    Channel<T> channel_;
    std::thread thread_;
};

// The consumer on a worker thread. The constructor returns once the
// consumer has asked for its first row (its setting up done), or throws what
// it threw before. put() throws what the consumer failed with since;
// finish() (after close() or not) waits for it to end and throws what it
// failed with. Going away
// unfinished drops the rows still waiting, makes the consumer's next() throw
// Abandoned, and waits.
template <class T>
class WriteBehind {
public:
    struct Abandoned {};
    using Next = std::function<const T*()>;
    using Consumer = std::function<void(const Next&)>;

    explicit WriteBehind(Consumer consumer, size_t batch = 256, size_t batches = 8) : channel_(batch, batches)
    {
        thread_ = std::thread([this, c = std::move(consumer)] {
            channel_.stop(detail::runWorker<Abandoned>([&] { c([this] { return channel_.next(); }); }));
        });
        channel_.waitForConsumer();
        if (std::exception_ptr e = channel_.stopError()) {
            thread_.join();
            std::rethrow_exception(e);
        }
    }
    ~WriteBehind()
    {
        if (thread_.joinable()) {
            channel_.abandon(std::make_exception_ptr(Abandoned{}));
            thread_.join();
        }
    }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void put(const T& row) { channel_.put(row); }
    // No more rows: the consumer finishes meanwhile. From the thread that
    // put them; finish() waits for it.
    void close() { channel_.finish(); }
    void finish()
    {
        channel_.finish();
        thread_.join();
        if (std::exception_ptr e = channel_.stopError())
            std::rethrow_exception(e);
    }

private:
    Channel<T> channel_;
    std::thread thread_;
};

} // namespace db
