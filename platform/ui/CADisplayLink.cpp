/*
 * Runs an action once per frame from a repeating timer and keeps a process-wide list of the links
 * added to a run loop. The timer calls frame(), which advances the timestamp and then runs the
 * action; invalidate() or destruction stops the timer and takes the link off the list.
 */
#include "platform/ui/CADisplayLink.h"

#include <algorithm>
#include <vector>

#include "platform/dispatch/NSTimer.h"
#include "platform/ui/DisplayCycle.h"

namespace {

// Main thread only, like every view.
std::vector<const CADisplayLink*>& added() {
    static std::vector<const CADisplayLink*> links;
    return links;
}

}  // namespace

CADisplayLinkPtr CADisplayLink::displayLinkWithTarget(Action action) {
    return CADisplayLinkPtr(new CADisplayLink(std::move(action)));
}

CADisplayLink::~CADisplayLink() {
    if (timer_) timer_->invalidate();
    std::erase(added(), this);
}

void CADisplayLink::addToRunLoop(RunLoop& runLoop, const std::string& mode) {
    if (!valid_ || timer_) return;
    // A strong capture would form a cycle through timer_ and keep the link alive until it was
    // invalidated.
    std::weak_ptr<CADisplayLink> weak = std::static_pointer_cast<CADisplayLink>(shared_from_this());
    timer_ = NSTimer::timerWithTimeInterval(duration(), true, [weak](NSTimer&) {
        if (auto link = weak.lock()) link->frame();
    });
    runLoop.addTimer(timer_, mode);
    added().push_back(this);
    DisplayCycle::install();
}

void CADisplayLink::frame() {
    if (!valid_ || paused_) return;
    // The first frame stays at 0 and the third reads 2/60. Paused frames add nothing.
    if (frames_ > 0) timestamp_ += duration();
    ++frames_;
    auto keep = shared_from_this();
    // The action may call invalidate(), which clears action_; the copy keeps the running function
    // alive.
    Action action = action_;
    if (action) action(*this);
}

void CADisplayLink::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
    std::erase(added(), this);
    action_ = nullptr;
}

Value CADisplayLink::associatedValue(const std::string& key) const {
    auto it = associated_.find(key);
    return it == associated_.end() ? Value() : it->second;
}

void CADisplayLink::setAssociatedValue(const std::string& key, Value value) {
    if (value.isNil()) associated_.erase(key);
    else associated_[key] = std::move(value);
}

std::size_t CADisplayLink::runningCount() {
    const auto& links = added();
    return std::size_t(std::count_if(links.begin(), links.end(), [](const CADisplayLink* l) { return !l->paused_; }));
}
