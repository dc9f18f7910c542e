#pragma once

// Which queue the current thread is running a block for. Frames nest: a sync onto another
// queue runs on the caller's thread under a frame of its own, so the chain tells which serial
// queues the thread is already inside.

class DispatchQueue;

class QueueFrame {
public:
    explicit QueueFrame(DispatchQueue* queue);
    ~QueueFrame();
    QueueFrame(const QueueFrame&) = delete;
    QueueFrame& operator=(const QueueFrame&) = delete;

    // The innermost queue of this thread, or null outside any block.
    static DispatchQueue* current();
    // Whether the queue is anywhere in this thread's chain.
    static bool isInside(const DispatchQueue* queue);

private:
    DispatchQueue* queue_;
    QueueFrame* outer_;
};
