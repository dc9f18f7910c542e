/*
 * Keeps a per-thread stack of frames linked through outer_: construction pushes and destruction
 * pops, so frames must end in reverse order, as local objects do.
 */
#include "platform/dispatch/QueueFrame.h"

namespace {

thread_local QueueFrame* innermost = nullptr;

}  // namespace

QueueFrame::QueueFrame(DispatchQueue* queue) : queue_(queue), outer_(innermost) { innermost = this; }

QueueFrame::~QueueFrame() { innermost = outer_; }

DispatchQueue* QueueFrame::current() { return innermost ? innermost->queue_ : nullptr; }

bool QueueFrame::isInside(const DispatchQueue* queue) {
    for (const QueueFrame* frame = innermost; frame; frame = frame->outer_)
        if (frame->queue_ == queue) return true;
    return false;
}
