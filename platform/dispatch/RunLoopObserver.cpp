/*
 * Creates run loop observers, valid from the start and held by shared pointer.
 */
#include "platform/dispatch/RunLoopObserver.h"

RunLoopObserverPtr RunLoopObserver::make(unsigned activities, bool repeats, int order, Callout callout) {
    // Plain new, since std::make_shared cannot reach the private constructor.
    return RunLoopObserverPtr(new RunLoopObserver(activities, repeats, order, std::move(callout)));
}
