#pragma once

// Work that belongs to the main thread, asked for and waited for from any thread, without the
// deadlock of a plain sync onto the main queue when the main thread is itself waiting for the
// asking thread (a main thread blocked in waitUntilFinished on an upload whose body the
// network thread is reading, say).
//
// performAndWait runs the block on the main thread (at once when called there) and returns
// once it has run. While the main thread is blocked in one of the platform's waits (a
// semaphore, a group, a queue's sync, an operation's waitUntilFinished) nothing else runs
// there, so the block runs on the asking thread in its stead, as a block of the main queue;
// the main thread comes out of its wait only after that block has finished. The block must
// therefore not wait for the main thread, nor for anything the main thread holds while it
// waits.

#include <functional>

class MainThreadHandoff {
public:
    MainThreadHandoff() = delete;

    static void performAndWait(const std::function<void()>& block);

    // Marks the main thread as blocked for its lifetime; does nothing on any other thread. The
    // platform's waits make one; leaving it waits for a block running in the main thread's
    // stead.
    class WaitScope {
    public:
        WaitScope();
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        const bool mainThread_;
    };
};
