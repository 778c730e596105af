// The threads on which the folders tree reads the file system, and the way
// back to the GUI thread. A job that blocks (a mount that never answers)
// holds its own thread only; later jobs run on the others. Nobody waits for
// a job: the owner's destructor drops what is still queued and lets running
// jobs end on their own, so jobs share nothing with their owner but what
// they hold themselves.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace zun_app {

class ListingThreads {
public:
    explicit ListingThreads(int max_threads);
    ~ListingThreads();
    ListingThreads(const ListingThreads&) = delete;
    ListingThreads& operator=(const ListingThreads&) = delete;

    // Runs `job` on one of the threads, starting one when none is free and
    // fewer than the maximum run.
    void post(std::function<void()> job);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Calls from any thread into an object of the GUI thread, posted while the
// object lives: its destructor closes the box first, and the lock orders
// each post before or after that.
class GuiMailbox {
public:
    explicit GuiMailbox(QObject* receiver) : receiver_(receiver) {}

    // Runs `call` on the receiver's thread in a later turn of its event
    // loop; nothing happens once the box is closed (or when the receiver
    // goes before the turn comes).
    void post(std::function<void()> call);
    void close();

private:
    std::mutex mutex_;
    QObject* receiver_;
};

}  // namespace zun_app
