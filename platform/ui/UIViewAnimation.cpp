/*
 * Turns property changes made inside a block into timed blends. run() raises the depth and calls
 * the block; willChange() saves what a view shows before its first change; when the outermost
 * block ends, the saved values become tracks that share one Group. presentation() works out the
 * blend on demand from the clock, the track and the view's current model, so nothing here is
 * stepped frame by frame. A main-queue timer then ends the group, drops its tracks and runs the
 * completion.
 */
#include "platform/ui/UIViewAnimation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/DisplayCycle.h"
#include "platform/ui/UIView.h"

namespace {

using SteadyClock = std::chrono::steady_clock;  // its time points are the program's (ProgramTime)

struct Group {
    SteadyClock::time_point start;
    SteadyClock::time_point end;
    unsigned options = 0;
    std::function<void(bool)> completion;
    bool finished = false;
};

// Holds the starting values alone. The end values are read from the view at each presentation()
// call, so a model change made while the track runs moves its target.
struct Track {
    // Set when the view is held by a shared pointer: a track outliving its view is ignored.
    std::weak_ptr<UIView> owner;
    // An empty weak pointer also reports expired, so this flag tells a view that no shared pointer
    // held at recording time from one that has since gone.
    bool owned = false;
    UIViewAnimation::Presentation from;
    std::shared_ptr<Group> group;
};

// The view, when a shared pointer holds it.
struct Owner {
    std::weak_ptr<UIView> view;
    bool owned = false;
};

// Main thread only, like every view.
struct AnimationState {
    bool enabled = true;
    int depth = 0;  // nesting of animation blocks being recorded
    int suppressed = 0;
    // What each view changed in the block being recorded showed before, with its owner read
    // then: a view may be made and let go within the block (a cell measured for its height).
    std::map<const UIView*, std::pair<UIViewAnimation::Presentation, Owner>> recording;
    std::map<const UIView*, Track> tracks;
    std::vector<std::shared_ptr<Group>> groups;
};

AnimationState& animationState() {
    static AnimationState s;
    return s;
}

// Filled in the field order of Presentation; a field added there needs a value here and a blend in
// presentation().
UIViewAnimation::Presentation modelOf(const UIView* view) {
    return {view->bounds(), view->center(), view->transform(), view->alpha(), view->layer()->backgroundColor()};
}

// Two bits of the options pick the curve; a value matching none of the named cases eases at both
// ends. At t = 0.25 linear gives 0.25, ease-in 0.0625, ease-out 0.4375 and the default 0.15625.
double curve(unsigned options, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (options & (3u << 16)) {
    case UIViewAnimationOptionCurveLinear: return t;
    case UIViewAnimationOptionCurveEaseIn: return t * t;
    case UIViewAnimationOptionCurveEaseOut: return 1 - (1 - t) * (1 - t);
    default: return t * t * (3 - 2 * t);
    }
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

// A missing colour or a pattern has no components to blend, so the old one stays until t reaches 1
// and then the new one replaces it at once.
std::optional<UIColor> mixColor(const std::optional<UIColor>& a, const std::optional<UIColor>& b, double t) {
    if (!a || !b || a->model() == UIColor::Model::Pattern || b->model() == UIColor::Model::Pattern) return t < 1 ? a : b;
    double r1, g1, b1, a1, r2, g2, b2, a2;
    a->getRed(&r1, &g1, &b1, &a1);
    b->getRed(&r2, &g2, &b2, &a2);
    return UIColor::colorWithRed(mix(r1, r2, t), mix(g1, g2, t), mix(b1, b2, t), mix(a1, a2, t));
}

void scheduleFinish(const std::shared_ptr<Group>& group);

// The flag is set first, so a timer still pending for this group finds it done. The completion
// comes last because it may start animations of its own, which change the tracks and groups walked
// above it.
void finishGroup(const std::shared_ptr<Group>& group) {
    if (group->finished) return;
    group->finished = true;
    AnimationState& s = animationState();
    for (auto it = s.tracks.begin(); it != s.tracks.end();) {
        // A view that a later block took over has a track pointing to the newer group, and that
        // track stays.
        if (it->second.group == group) it = s.tracks.erase(it);
        else ++it;
    }
    std::erase(s.groups, group);
    UIView::noteDisplayChange();
    if (group->completion) {
        auto completion = std::move(group->completion);
        completion(true);
    }
}

void scheduleFinish(const std::shared_ptr<Group>& group) {
    auto wait = std::max(SteadyClock::duration::zero(), group->end - ProgramTime::now());
    double seconds = std::chrono::duration<double>(wait).count();
    // The wait is already wall time: undo the scale the queue would apply again.
    double factor = TimeScale::factor();
    // With 0.6 seconds left and a factor of 2 the queue is given 0.3. A zero factor cannot be
    // divided by, so the wait becomes 0.
    double programSeconds = factor > 0 ? seconds / factor : 0;
    DispatchQueue::main()->after(programSeconds, [group] {
        if (group->finished) return;
        // The timer may fire before the program's clock has reached the end; the remaining time is
        // then waited for afresh.
        if (ProgramTime::now() < group->end) {
            scheduleFinish(group);
            return;
        }
        finishGroup(group);
    });
}

}  // namespace

void UIViewAnimation::willChange(UIView* view) {
    AnimationState& s = animationState();
    if (s.depth == 0 || s.suppressed > 0 || !s.enabled || !view) return;
    // The first change in a block decides the start. Saving again after a second change could
    // record a value the block itself had set.
    if (s.recording.count(view)) return;
    Owner owner;
    try {
        owner.view = std::static_pointer_cast<UIView>(view->shared_from_this());
        owner.owned = true;
    } catch (const std::bad_weak_ptr&) {
    }
    // Saves what is drawn, not the model: a linear fade from 0 to 1 interrupted halfway goes on
    // from 0.5 without a jump.
    s.recording[view] = {presentation(view), owner};
}

UIViewAnimation::Presentation UIViewAnimation::presentation(const UIView* view) {
    Presentation model = modelOf(view);
    AnimationState& s = animationState();
    auto it = s.tracks.find(view);
    if (it == s.tracks.end()) return model;
    const Track& track = it->second;
    // Tracks are keyed by address, and a new view may be made where a dead one stood; the expired
    // owner keeps it from taking over the old blend.
    if (track.owned && track.owner.expired()) return model;
    auto now = ProgramTime::now();
    if (now >= track.group->end) return model;
    double total = std::chrono::duration<double>(track.group->end - track.group->start).count();
    double done = std::chrono::duration<double>(now - track.group->start).count();
    // During the delay the start lies ahead, so the old values stay drawn although the model has
    // already changed.
    if (done <= 0) return track.from;
    double t = curve(track.group->options, total > 0 ? done / total : 1);
    const Presentation& a = track.from;
    Presentation out = model;
    out.bounds = {{mix(a.bounds.origin.x, model.bounds.origin.x, t), mix(a.bounds.origin.y, model.bounds.origin.y, t)},
                  {mix(a.bounds.size.width, model.bounds.size.width, t), mix(a.bounds.size.height, model.bounds.size.height, t)}};
    out.center = {mix(a.center.x, model.center.x, t), mix(a.center.y, model.center.y, t)};
    const CGAffineTransform &ta = a.transform, &tb = model.transform;
    // The matrix entries are blended one by one, not as an angle and a scale: from a = 1 to a = 2,
    // t = 0.5 gives 1.5.
    out.transform = {mix(ta.a, tb.a, t), mix(ta.b, tb.b, t), mix(ta.c, tb.c, t), mix(ta.d, tb.d, t), mix(ta.tx, tb.tx, t), mix(ta.ty, tb.ty, t)};
    out.alpha = mix(a.alpha, model.alpha, t);
    out.backgroundColor = mixColor(a.backgroundColor, model.backgroundColor, t);
    return out;
}

void UIViewAnimation::run(double duration, double delay, unsigned options, const std::function<void()>& animations,
                          std::function<void(bool)> completion) {
    UIView::checkMainThread("UIView::animateWithDuration");
    AnimationState& s = animationState();
    ++s.depth;
    if (animations) animations();
    --s.depth;
    if (s.depth > 0) {
        // A nested block joins the outer one; its completion still runs.
        if (completion) DispatchQueue::main()->async([completion] { completion(true); });
        return;
    }
    // A moved-from map has no promised contents, so it is cleared before the next block records
    // into it.
    auto recorded = std::move(s.recording);
    s.recording.clear();

    DisplayCycle::install();
    auto group = std::make_shared<Group>();
    group->options = options;
    group->completion = std::move(completion);
    auto now = ProgramTime::now();
    // When this is false the delay is dropped too and the group starts and ends now, but its
    // completion still goes through scheduleFinish().
    bool animated = s.enabled && duration > 0 && TimeScale::factor() > 0;
    group->start = now + (animated ? TimeScale::scaled(delay) : SteadyClock::duration::zero());
    group->end = group->start + (animated ? TimeScale::scaled(duration) : SteadyClock::duration::zero());
    if (animated) {
        for (auto& [view, recordedView] : recorded) {
            const auto& [from, owner] = recordedView;
            // Gone before the block ended: nothing of it is drawn.
            if (owner.owned && owner.view.expired()) continue;
            // Replaces any earlier track of the view. The earlier group stays in the list and
            // still runs its completion at its own end.
            s.tracks[view] = Track{owner.view, owner.owned, from, group};
        }
    }
    s.groups.push_back(group);
    UIView::noteDisplayChange();
    scheduleFinish(group);
}

void UIViewAnimation::perform(bool animated, double duration, const std::function<void()>& animations,
                              std::function<void(bool)> completion) {
    if (animated) {
        run(duration, 0, UIViewAnimationOptionNone, animations, std::move(completion));
        return;
    }
    withoutAnimation(animations);
    if (completion) completion(true);
}

// A count, not a flag, so that calls can nest. It stops new recording; tracks already running go
// on.
void UIViewAnimation::withoutAnimation(const std::function<void()>& actions) {
    ++animationState().suppressed;
    if (actions) actions();
    --animationState().suppressed;
}

void UIViewAnimation::setEnabled(bool enabled) { animationState().enabled = enabled; }
bool UIViewAnimation::enabled() { return animationState().enabled; }

std::size_t UIViewAnimation::runningCount() {
    // Until its completion has run, an animation counts.
    AnimationState& s = animationState();
    return std::count_if(s.groups.begin(), s.groups.end(), [](const auto& g) { return !g->finished; });
}

void UIViewAnimation::finishAll() {
    // Walks a copy, since finishGroup() erases from the list. Groups that a completion starts
    // meanwhile are not in the copy and keep running.
    for (const auto& group : std::vector<std::shared_ptr<Group>>(animationState().groups)) finishGroup(group);
}
