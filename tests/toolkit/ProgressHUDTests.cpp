// The busy indicator: when it shows and goes by the program's time, who hears of it, how it
// finds itself on a view, and what its panel holds.

#include <gtest/gtest.h>

#include <thread>

#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/support/RunLoopTesting.h"
#include "toolkit/HUDBarProgressView.h"
#include "toolkit/HUDRoundProgressView.h"
#include "toolkit/ProgressHUD.h"

namespace {

// Runs a busy indicator against a clock that the tests move by hand, so grace times, minimum
// times, delays and fades pass without real waiting. The fixture holds that clock and a host view;
// a test puts a HUD on the host, moves the clock on and then reads the HUD, its superview and the
// counters filled by its callbacks. Two tests use a real thread, one for refused calls and one for
// progress reported from elsewhere, and both join it before reading the results. The table of
// NSProgress fractions needs neither clock nor host.
class CountingDelegate : public ProgressHUDDelegate {
public:
    void hudWasHidden(ProgressHUD&) override { ++hidden; }
    int hidden = 0;
};

class ProgressHUDTest : public testing::Test {
protected:
    void SetUp() override { host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480)); }
    // Running animations are shared state outside the fixture, so they are ended here and cannot
    // run on into the next test.
    void TearDown() override { UIViewAnimation::finishAll(); }
    // Runs the block after the given seconds of the program, on the main run loop.
    NSTimerPtr after(double seconds, std::function<void()> block) {
        // The timer keeps its own copy of the block, but what the block captures by reference is
        // still the test's local, which must outlive the firing.
        auto timer = NSTimer::timerWithTimeInterval(seconds, false, [block](NSTimer&) { block(); });
        RunLoop::current().addTimer(timer, NSRunLoopCommonModes);
        return timer;
    }
    // Declared before host, so it is built first and destroyed last: the view goes while the clock
    // still stands.
    TestClock clock;
    UIViewPtr host;
};

TEST_F(ProgressHUDTest, AQuickTaskInsideTheGraceTimeNeverShowsItButStillCompletesOnce) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto hud = ProgressHUD::initWithView(host.get());
    hud->setGraceTime(0.5);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDelegate(delegate);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    host->addSubview(hud);
    hud->showAnimated(true);
    bool everShown = false;
    // Looks every hundredth of a second and gathers with |=, so even a brief flash stays recorded.
    // It holds everShown and hud by reference, hence the invalidate() before the test ends.
    auto watch = NSTimer::timerWithTimeInterval(0.01, true, [&](NSTimer&) { everShown |= hud->isShowing() || hud->alpha() > 0; });
    RunLoop::current().addTimer(watch, NSRunLoopCommonModes);
    // At 0.3 the hide comes 0.2 seconds before the grace time of 0.5 runs out, so the HUD has not
    // appeared yet.
    after(0.3, [&] { hud->hideAnimated(true); });
    clock.advance(0.3);
    // Though the hide asked for animation, completion is already counted at 0.3: nothing was
    // visible, so there is no fade to wait for.
    EXPECT_EQ(completions, 1);
    clock.advance(1);  // past the grace time: nothing more happens
    watch->invalidate();
    EXPECT_FALSE(everShown);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->hidden, 1);
    EXPECT_EQ(hud->superview(), nullptr) << "removed from its view";
}

TEST_F(ProgressHUDTest, TheMinimumShowTimeKeepsItUpThenItHidesWithThatHidesAnimationFlag) {
    auto hud = ProgressHUD::showHUDAddedTo(host.get(), false);
    // Set after the show, yet still measured from it: shown at 0, the HUD may not go before 1.0.
    hud->setMinShowTime(1.0);
    int completions = 0;
    double goneAt = 0;
    hud->setCompletionBlock([&] {
        ++completions;
        goneAt = clock.elapsed();
    });
    after(0.2, [&] { hud->hideAnimated(false); });
    clock.advance(0.2);
    // hasFinished() turns true when the hide is asked for, not when the HUD leaves its view.
    EXPECT_TRUE(hud->hasFinished());
    EXPECT_EQ(hud->superview(), host.get()) << "still up while the minimum time runs";
    EXPECT_EQ(hud->alpha(), 1);
    // Brings the time to 0.2 + 0.799 = 0.999, one millisecond short of the minimum; the next step
    // lands on 1.0.
    clock.advance(0.799);
    EXPECT_EQ(completions, 0);
    clock.advance(0.001);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(goneAt, 1.0);
    EXPECT_EQ(UIView::runningAnimationCount(), 0u) << "hidden without animation, as the hide asked";
    EXPECT_EQ(hud->superview(), nullptr);
    // A further second would reveal a second completion from a timer left behind.
    clock.advance(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ProgressHUDTest, ANewShowDuringTheMinimumWaitOrAPendingDelayedHideKeepsItUp) {
    auto hud = ProgressHUD::showHUDAddedTo(host.get(), false);
    hud->setMinShowTime(0.5);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    // With no time passed since the show, this hide has to wait out the 0.5 seconds; the show on
    // the next line must call that wait off.
    hud->hideAnimated(false);
    hud->showAnimated(false);
    // The other way to leave a hide pending: a delay of 0.3 seconds, again called off by a show.
    hud->hideAnimated(false, 0.3);
    hud->showAnimated(false);
    clock.advance(1);  // past both
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(hud->superview(), host.get());
    // Showing again also takes back the finished state that the hides had set.
    EXPECT_FALSE(hud->hasFinished());
}

TEST_F(ProgressHUDTest, ShowThenHideAnimatedCompletesOnceWhenTheFadeEnds) {
    auto hud = ProgressHUD::showHUDAddedTo(host.get(), true);
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });
    // Asked for right after an animated show, with no time between, so the fade out has to take
    // over from the fade in without completing twice.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host.get(), true));
    EXPECT_EQ(completions, 0) << "waits for the animation";
    EXPECT_TRUE(clock.settle());
    EXPECT_EQ(completions, 1);
    clock.advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, HidingFindsTheTopmostUnfinishedHUDAndAnswersNoWhenThereIsNone) {
    auto empty = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(empty.get(), false));
    // Two HUDs may share one view; the later one lies on top and is the one found and hidden
    // first.
    auto first = ProgressHUD::showHUDAddedTo(host.get(), false);
    auto second = ProgressHUD::showHUDAddedTo(host.get(), false);
    EXPECT_EQ(ProgressHUD::HUDForView(host.get()), second.get());
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host.get(), false));
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(first->superview(), host.get());
    // The same call now reaches the first HUD, because the second has left the view.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host.get(), false));
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host.get(), false));
}

TEST_F(ProgressHUDTest, UseOffTheMainThreadAndANilViewAreRefused) {
    auto hud = ProgressHUD::initWithView(host.get());
    std::string showReason, hideReason;
    // The worker writes the two strings and the test reads them only after join(), so they need no
    // lock.
    std::thread worker([&] {
        try {
            hud->showAnimated(false);
        } catch (const NSException& e) {
            showReason = e.reason();
        }
        // A try of its own, since the exception from showAnimated would otherwise skip the hide.
        // If a call did not throw, its string would stay empty and the comparison would fail.
        try {
            hud->hideAnimated(false);
        } catch (const NSException& e) {
            hideReason = e.reason();
        }
    });
    worker.join();
    EXPECT_EQ(showReason, "ProgressHUD needs to be accessed on the main thread.");
    EXPECT_EQ(hideReason, "ProgressHUD needs to be accessed on the main thread.");
    try {
        ProgressHUD::initWithView(nullptr);
        ADD_FAILURE() << "accepted a nil view";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "View must not be nil.");
    }
}

TEST_F(ProgressHUDTest, ModesBuildTheirIndicatorsAndPassOnProgressAndColour) {
    auto hud = ProgressHUD::initWithView(host.get());
    EXPECT_NE(dynamic_cast<UIActivityIndicatorView*>(hud->indicator()), nullptr);
    UIView* spinner = hud->indicator();
    hud->setMode(ProgressHUDModeIndeterminate);
    EXPECT_EQ(hud->indicator(), spinner) << "same mode keeps the indicator";

    // Set while the spinner is up, which shows no progress; the ring built next must start from
    // the stored 0.4.
    hud->setProgress(0.4f);
    hud->setMode(ProgressHUDModeAnnularDeterminate);
    auto* ring = dynamic_cast<HUDRoundProgressView*>(hud->indicator());
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isAnnular());
    EXPECT_FLOAT_EQ(ring->progress(), 0.4f);
    hud->setContentColor(UIColor::redColor());
    EXPECT_EQ(ring->progressTintColor(), UIColor::redColor());
    // One content colour feeds both parts of the ring: full strength for the progress, a tenth of
    // its alpha for the track.
    EXPECT_EQ(ring->backgroundTintColor(), UIColor::redColor().colorWithAlphaComponent(0.1));
    EXPECT_EQ(hud->label()->textColor(), UIColor::redColor());

    hud->setMode(ProgressHUDModeDeterminateHorizontalBar);
    UIViewPtr bar = hud->indicator()->self();  // held, so a new bar cannot reuse its address
    ASSERT_NE(dynamic_cast<HUDBarProgressView*>(bar.get()), nullptr);
    hud->setMode(ProgressHUDModeText);
    EXPECT_EQ(hud->indicator(), nullptr);
    hud->setMode(ProgressHUDModeDeterminateHorizontalBar);
    EXPECT_NE(hud->indicator(), bar.get()) << "every change to the bar mode builds a new bar";
    hud->setProgress(0.7f);
    EXPECT_FLOAT_EQ(dynamic_cast<HUDBarProgressView*>(hud->indicator())->progress(), 0.7f);
    EXPECT_EQ(hud->indicator()->superview(), hud->bezelView());
}

// A task reports on its own thread; the HUD reads it once a frame, only while it shows.
TEST_F(ProgressHUDTest, ProgressFollowsItsProgressObjectOnceAFrameWhileShown) {
    // The count covers the whole program, so the test compares with what was running before it.
    const std::size_t linksBefore = CADisplayLink::runningCount();
    const double frame = 1.0 / 60;
    auto task = NSProgress::progressWithTotalUnitCount(200);
    auto hud = ProgressHUD::initWithView(host.get());
    host->addSubview(hud);
    hud->setMode(ProgressHUDModeDeterminate);
    hud->setProgressObject(task);
    // Giving the HUD a progress object starts the link even before the HUD is shown.
    EXPECT_EQ(CADisplayLink::runningCount(), linksBefore + 1);
    hud->showAnimated(false);
    hud->setProgressObject(task);
    EXPECT_EQ(CADisplayLink::runningCount(), linksBefore + 1) << "one link, whatever enables it again";

    // Joined at once, so the 50 units are in place before the next line; the HUD still shows 0
    // because no frame has passed.
    std::thread([task] { task->setCompletedUnitCount(50); }).join();
    EXPECT_FLOAT_EQ(hud->progress(), 0) << "read on the next frame, not at once";
    // Two frames, so that at least one whole frame passes wherever the link stands in its cycle.
    // It then reads 50 / 200 = 0.25.
    clock.advance(2 * frame);
    EXPECT_FLOAT_EQ(hud->progress(), 0.25f);
    EXPECT_FLOAT_EQ(dynamic_cast<HUDRoundProgressView*>(hud->indicator())->progress(), 0.25f);

    // Another object takes over from the same link's place.
    auto other = NSProgress::progressWithTotalUnitCount(4);
    other->setCompletedUnitCount(3);
    hud->setProgressObject(other);
    clock.advance(2 * frame);
    EXPECT_FLOAT_EQ(hud->progress(), 0.75f);
    EXPECT_EQ(CADisplayLink::runningCount(), linksBefore + 1);

    hud->hideAnimated(false);
    EXPECT_EQ(CADisplayLink::runningCount(), linksBefore) << "hidden: no more frames";
    // Would read as 4 / 4 = 1 if a link were still running; the HUD keeps the 3 / 4 it read last.
    other->setCompletedUnitCount(4);
    clock.advance(2 * frame);
    EXPECT_FLOAT_EQ(hud->progress(), 0.75f);
}

TEST(NSProgress, TheFractionIsCompletedOverTotalKeptWithinZeroAndOne) {
    struct Case {
        std::int64_t total, completed;
        double fraction;
        bool finished;
    };
    // A total of zero or less gives 0 and is not finished, even with 5 units done, so there is no
    // division by zero. 15 of 10 is held at 1 and -2 of 10 at 0.
    for (const Case& c : {Case{200, 50, 0.25, false}, Case{0, 5, 0, false}, Case{-3, 1, 0, false}, Case{10, 10, 1, true},
                          Case{10, 15, 1, true}, Case{10, -2, 0, false}}) {
        auto progress = NSProgress::progressWithTotalUnitCount(c.total);
        progress->setCompletedUnitCount(c.completed);
        EXPECT_DOUBLE_EQ(progress->fractionCompleted(), c.fraction) << c.total << " " << c.completed;
        EXPECT_EQ(progress->isFinished(), c.finished) << c.total << " " << c.completed;
    }
}

TEST_F(ProgressHUDTest, TheBezelHoldsOnlyVisibleMembersFourPointsApart) {
    auto hud = ProgressHUD::initWithView(host.get());
    host->addSubview(hud);
    hud->layoutIfNeeded();
    // Only the 37-point spinner between two 20-point spacers.
    EXPECT_EQ(hud->bezelView()->bounds().size, (CGSize{77, 77}));
    EXPECT_EQ(hud->bezelView()->center(), (CGPoint{160, 240}));
    EXPECT_EQ(hud->indicator()->frame().origin.y, 20);

    hud->label()->setText("Loading");
    // Asks for a new pass, as layoutIfNeeded() works only on a view marked for layout.
    hud->setNeedsLayout();
    hud->layoutIfNeeded();
    // Measured from the label itself, so the expected heights hold whatever the font.
    const double labelHeight = hud->label()->sizeThatFits({0, 0}).height;
    EXPECT_EQ(hud->label()->frame().origin.y, 20 + 37 + 4);
    // The gap of 4 stands only between spinner and label; the 20-point spacers at the ends add
    // none of their own.
    EXPECT_EQ(hud->bezelView()->bounds().size.height, 20 + 37 + 4 + labelHeight + 20);

    hud->setMinSize({150, 150});
    hud->setSquare(true);
    hud->setOffset({10, -20});
    // No setNeedsLayout() this time: the three setters have to mark the layout themselves.
    hud->layoutIfNeeded();
    const CGSize size = hud->bezelView()->bounds().size;
    EXPECT_GE(size.width, 150);
    EXPECT_EQ(size.width, size.height);
    // The host's middle (160, 240) moved by the offset (10, -20).
    EXPECT_EQ(hud->bezelView()->center(), (CGPoint{170, 220}));
}

}  // namespace
