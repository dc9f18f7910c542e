/*
 * Ties layout and drawing to the end of a main run loop turn. An observer calls run, which lays
 * out the visible windows and then calls the presenters, while four busy conditions let the loop
 * ask whether work remains. Two pieces of state carry this: a flag raised by layout requests, and
 * the display generation the last cycle ended with.
 */
#include "platform/ui/DisplayCycle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace {

// Layout that asks for more layout (a table sizing its content) settles in a few rounds; one
// that never settles is left to the next cycle.
constexpr int kLayoutRounds = 4;

struct CycleState {
    bool installed = false;
    std::uint64_t cycledGeneration = 0;
    std::size_t nextPresenter = 1;
    std::map<std::size_t, DisplayCycle::Presenter> presenters;
};

CycleState& cycleState() {
    static CycleState s;
    return s;
}

// The caller gets a list of its own, so layout code that opens or closes windows does not disturb
// the loop in run.
std::vector<UIWindowPtr> visibleWindows() {
    std::vector<UIWindowPtr> shown;
    for (const auto& window : UIApplication::sharedApplication().windows())
        if (window && window->isVisible() && !window->isHidden()) shown.push_back(window);
    return shown;
}

bool anyViewNeedsLayout(UIView* root) {
    return !visitViews(root, [](UIView* view) { return !view->needsLayout(); });
}

}  // namespace

// Starts true, so the first cycle lays out without having been asked.
bool& DisplayCycle::layoutNeeded() {
    static bool needed = true;
    return needed;
}

void DisplayCycle::install() {
    CycleState& s = cycleState();
    // A call off the main thread leaves installed false, so a later call on the main thread still
    // takes effect.
    if (s.installed || !DispatchQueue::isMainThread()) return;
    s.installed = true;
    // Last among the observers of the turn's end, as the platform commits its drawing.
    auto observer = RunLoopObserver::make(RunLoopBeforeWaiting | RunLoopExit, true, 2000000,
                                          [](RunLoopObserver&, RunLoopActivity) { run(); });
    RunLoop& loop = RunLoop::main();
    loop.addObserver(observer, NSRunLoopCommonModes);
    loop.addBusyCondition("an animation runs", [] { return UIView::runningAnimationCount() > 0; });
    loop.addBusyCondition("a display link runs", [] { return CADisplayLink::runningCount() > 0; });
    loop.addBusyCondition("a view awaits layout", [] { return isLayoutPending(); });
    loop.addBusyCondition("a change awaits drawing", [] { return isDisplayPending(); });
}

void DisplayCycle::run() {
    CycleState& s = cycleState();
    // The flag is cleared before the layout, so a request made during it raises the flag again and
    // earns another round. After the last round a raised flag stays up for the next cycle.
    for (int round = 0; round < kLayoutRounds && layoutNeeded(); ++round) {
        layoutNeeded() = false;
        for (const auto& window : visibleWindows()) window->layoutIfNeeded();
    }
    // Walks a copy, so a presenter may add or remove presenters; one removed meanwhile is still
    // called in this pass.
    for (const auto& [id, presenter] : std::map(s.presenters)) presenter();
    s.cycledGeneration = UIView::displayGeneration();
}

bool DisplayCycle::isLayoutPending() {
    if (!layoutNeeded()) return false;
    for (const auto& window : visibleWindows())
        if (anyViewNeedsLayout(window.get())) return true;
    layoutNeeded() = false;  // only views outside the windows asked
    return false;
}

bool DisplayCycle::isDisplayPending() { return cycleState().cycledGeneration != UIView::displayGeneration(); }

std::size_t DisplayCycle::addPresenter(Presenter presenter) {
    CycleState& s = cycleState();
    std::size_t id = s.nextPresenter++;
    s.presenters[id] = std::move(presenter);
    return id;
}

void DisplayCycle::removePresenter(std::size_t id) { cycleState().presenters.erase(id); }
