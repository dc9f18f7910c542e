#pragma once

// Queues of blocks. The main queue is drained by the main thread's run loop (in every mode);
// the global queues are concurrent and share one small thread pool, higher priorities served
// first; a serial queue runs its blocks one at a time, in the order they were posted, on that
// same pool, or on a target queue: then its blocks run as blocks of the target, never at the
// same time as the target's own, and values attached to the target are seen from them.
//
// An exception escaping an async block goes to the uncaught-exception handler and the queue
// carries on (UncaughtException.h). An exception escaping a sync block is the caller's: it
// comes out of sync on the caller's thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DispatchQueue;
using DispatchQueuePtr = std::shared_ptr<DispatchQueue>;

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Priority { High, Default, Low, Background };

    static DispatchQueuePtr main();
    static DispatchQueuePtr global(Priority priority = Priority::Default);
    static DispatchQueuePtr serial(std::string label, DispatchQueuePtr target = nullptr);

    // The process's initial thread, which runs the main run loop.
    static bool isMainThread();

    virtual ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    virtual void async(std::function<void()> block) = 0;
    // Runs the block and returns when it has run. Onto the main queue from the main thread, and
    // onto a global queue, it runs at once on the calling thread. Onto a serial queue that is
    // already running the caller (directly or further up a chain of syncs) it raises
    // NSInternalInconsistencyException instead of waiting forever.
    virtual void sync(std::function<void()> block) = 0;
    // Runs the block at once when the calling thread is already running a block of this queue
    // (directly or further up a chain of syncs), else as sync does: for state that a serial
    // queue owns, read both from its own blocks and from outside.
    void syncReentrant(const std::function<void()>& block);
    // Posts the block after a delay in the program's seconds (scaled by TimeScale).
    void after(double seconds, std::function<void()> block);
    // Posts the block holding its owner weakly: it runs with the owner only if the owner is
    // still alive by then, so a screen that left is not kept nor touched.
    template <class Owner, class Block>
    void asyncFor(std::weak_ptr<Owner> owner, Block block) {
        async([owner = std::move(owner), block = std::move(block)]() mutable {
            if (std::shared_ptr<Owner> alive = owner.lock()) block(*alive);
        });
    }
    // The same, with `gone` run instead when the owner is gone by then: for a caller that must
    // hear the outcome either way.
    template <class Owner, class Block, class Gone>
    void asyncFor(std::weak_ptr<Owner> owner, Block block, Gone gone) {
        async([owner = std::move(owner), block = std::move(block), gone = std::move(gone)]() mutable {
            if (std::shared_ptr<Owner> alive = owner.lock()) block(*alive);
            else gone();
        });
    }

    const std::string& label() const { return label_; }
    // Label of the queue running the current block: the main queue's on the main thread outside
    // any other queue, "" on a thread that runs no queue.
    static std::string currentLabel();

    // Values attached to a queue under a key (any address); a null value removes the key.
    void setSpecific(const void* key, std::shared_ptr<void> value);
    // The value under the key on the queue running the current block, else on the queue it
    // targets (and so on), or null.
    static std::shared_ptr<void> getSpecific(const void* key);

    // The queue this one runs its blocks on, or null when it has none.
    virtual const DispatchQueue* targetQueue() const { return nullptr; }

protected:
    explicit DispatchQueue(std::string label);

private:
    std::string label_;
    mutable std::mutex specificsMutex_;  // guards specifics_: set from any thread
    std::vector<std::pair<const void*, std::shared_ptr<void>>> specifics_;
};
