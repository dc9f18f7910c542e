#pragma once

// Work the main thread started elsewhere and has not seen the end of: blocks posted from it to
// a global or serial queue or to the network thread, blocks it posted after a delay (to any
// queue), and URL loads it started, each until it has run (and posted its result back, which
// then waits in the main queue). Work started by such work counts as well: it carries on what
// the main thread asked for. The main run loop is not idle while any of it is out
// (RunLoop::busyReason), so waiting for idle also waits for a reply that comes back from
// another thread.
//
// Only work with an end counts. A dispatch source's events come from the reactor and count
// as nothing, whoever made the source: a listening socket, a timer source or a file being
// read keep no loop busy; what a handler starts counts, as it carries on what its event
// brought (a request read from a socket). Nor do the run loop's timers count, which may
// repeat: they count when due.
//
//   PendingWork::Token load = PendingWork::begin(PendingWork::Kind::URLLoad);  // counted...
//   ... later, on any thread:
//   { PendingWork::Scope counted(load.isHeld()); delegate->finished(); }  // ...its sequel too,
//   load.release();                                                       // and then it ends
//
// What is started under Scope(false) is not waited for: a test that looks at a screen while its
// load is out starts the load so.

#include <functional>
#include <string>

class PendingWork {
public:
    enum class Kind { GlobalQueueBlock, SerialQueueBlock, NetworkThreadBlock, URLLoad, DelayedBlock };

    // One piece of work counted while the token is held; an empty token counts nothing.
    // Released once, by release() or by its end.
    class Token {
    public:
        Token() = default;
        ~Token() { release(); }
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

        bool isHeld() const { return held_; }
        void release();

    private:
        friend class PendingWork;
        explicit Token(Kind kind);
        Kind kind_ = Kind::GlobalQueueBlock;
        bool held_ = false;
    };

    // While it lives, what the current thread starts counts (or, with false, does not).
    class Scope {
    public:
        explicit Scope(bool counting);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int saved_;
    };

    // Whether what the current thread starts counts: on the main thread, and inside counted work.
    static bool isCounting();
    // A held token when what the current thread starts counts, else an empty one.
    static Token begin(Kind kind);
    // The block as counted work of the kind when what the current thread starts counts: it runs
    // counting, and its count ends once it has run or is dropped unrun. Otherwise the block as it is.
    static std::function<void()> counted(Kind kind, std::function<void()> block);

    // The work out, for a busy reason: "1 URL load in flight, 2 blocks on global queues"; empty
    // when none is. All kinds are read in one step. Work posts its result before its count
    // ends, so a reader that holds the lock of the queue the result goes to (RunLoop::busyReason
    // holds the main loop's) sees the work either still out or its result queued, never neither.
    static std::string description();
};
