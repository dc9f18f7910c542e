/*
 * Moves plots' presentation values over time from one shared list of running operations. Adding an
 * operation shows its start value and, if no display link exists, creates one on the main run
 * loop; each tick then recomputes every value from the elapsed time. Ended, replaced or removed
 * operations all go through finish, and the link lives only while the list has entries.
 */
#include "platform/chart/ChartAnimation.h"

#include <algorithm>

#include "platform/chart/ChartPlot.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/CADisplayLink.h"

ChartAnimation& ChartAnimation::sharedInstance() {
    // Main thread only, like the plots it moves.
    static ChartAnimation* instance = new ChartAnimation;
    return *instance;
}

double ChartAnimation::progress(ChartAnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case ChartAnimationCurve::Linear: return t;
    case ChartAnimationCurve::EaseIn: return t * t;
    case ChartAnimationCurve::EaseOut: return t * (2 - t);
    // Both halves meet at 0.5; at t = 0.75 the second gives -1 + 2.5 * 0.75 = 0.875.
    case ChartAnimationCurve::EaseInOut: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

void ChartAnimation::addAnimationOperation(ChartAnimationOperation operation) {
    auto plot = operation.plot.lock();
    if (!plot) return;
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->operation.plot.lock() == plot && it->operation.key == operation.key) {
            // Copied because erase destroys the entry. Finishing it must come before the new start
            // value is set, since it may clear the same key path.
            Running replaced = *it;
            running_.erase(it);
            finish(replaced, false);
            break;
        }
    }
    plot->setPresentationValue(operation.keyPath, operation.fromValue);
    running_.push_back({std::move(operation), now_});
    if (!link_) {
        link_ = CADisplayLink::displayLinkWithTarget([](CADisplayLink& link) {
            ChartAnimation::sharedInstance().frame(link.timestamp() + link.duration());
        });
        // A new link restarts the clock at 0, so the entry just stamped with the old time is
        // restamped.
        now_ = 0;
        running_.back().started = 0;
        link_->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
    }
}

void ChartAnimation::frame(double timestamp) {
    now_ = timestamp;
    std::vector<Running> done;
    for (auto it = running_.begin(); it != running_.end();) {
        auto plot = it->operation.plot.lock();
        if (!plot) {
            // Its graph is gone: the animation ends unfinished.
            done.push_back(*it);
            done.back().finished = false;
            it = running_.erase(it);
            continue;
        }
        double elapsed = now_ - it->started;
        // A zero duration ends on its first frame. From 0 to 10 over 2 with EaseIn, elapsed 0.5
        // gives fraction 0.25, progress 0.0625, value 0.625.
        double fraction = it->operation.duration > 0 ? elapsed / it->operation.duration : 1;
        double p = progress(it->operation.curve, fraction);
        plot->setPresentationValue(it->operation.keyPath, it->operation.fromValue + (it->operation.toValue - it->operation.fromValue) * p);
        if (fraction >= 1) {
            done.push_back(*it);
            done.back().finished = true;
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    // Delegates are called after the loop because they may add or remove operations, which would
    // invalidate its iterator.
    for (Running& r : done) finish(r, r.finished);
    stopLinkWhenIdle();
}

void ChartAnimation::finish(Running& running, bool finished) {
    if (auto plot = running.operation.plot.lock()) {
        // Cleared before the delegate hears, so a start value set by a follow-up animation
        // survives.
        if (running.operation.removedOnCompletion) plot->clearPresentationValue(running.operation.keyPath);
    }
    if (auto delegate = running.operation.delegate.lock()) delegate->animationDidStop(running.operation.key, finished);
}

bool ChartAnimation::isAnimating(const ChartPlot* plot, const std::string& key) const {
    return std::any_of(running_.begin(), running_.end(), [&](const Running& r) {
        return r.operation.key == key && r.operation.plot.lock().get() == plot;
    });
}

void ChartAnimation::removeAllAnimationOperations() {
    std::vector<Running> stopped;
    // Emptying the list first keeps animations that delegates start from being stopped too.
    stopped.swap(running_);
    // Stopped where they are: the presentation stays as last drawn unless removal was asked.
    for (Running& r : stopped) finish(r, false);
    stopLinkWhenIdle();
}

void ChartAnimation::stopLinkWhenIdle() {
    if (running_.empty() && link_) {
        link_->invalidate();
        link_.reset();
    }
}
