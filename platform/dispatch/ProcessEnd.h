#pragma once

// Ending the process while work is in flight. The pool behind the global and serial queues, and
// the threads that lower layers run for themselves (URL loading), would otherwise go on while
// exit() destroys the statics they use. ProcessEnd stops them first: each layer with a thread
// of its own registers how to stop it, and those run first, newest first; then the pool starts
// no more blocks and waits for the ones running. Whatever was still queued stays queued.

#include <chrono>
#include <functional>

class ProcessEnd {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // How a layer stops its thread: it returns once the thread runs none of its work any more
    // (true), or when the deadline passed first (false). Registered once per layer.
    static void addStop(std::function<bool(Deadline deadline)> stop);

    // Stops every layer and the pool, waiting until the deadline at most; answers whether all
    // of them stopped. Only the first call stops anything.
    static bool stopWork(double seconds);

    // Ends the process with the status once its work has stopped. Work that did not stop in
    // time (a block waiting for something that will never come) is left running, and the
    // process then ends without destroying its statics under it.
    [[noreturn]] static void exit(int status, double seconds = defaultWaitSeconds);

    static constexpr double defaultWaitSeconds = 10;
};
