// The picker panel: its toolbar, its presentation in a bottom sheet of its own window (phone)
// or a popover (pad), the order of notifications and dismissal, custom buttons and the
// caller errors.

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPickerView.h"
#include "tests/toolkit/SheetPickerTesting.h"
#include "toolkit/PickerActionSheetVC.h"
#include "toolkit/SheetStringPicker.h"

namespace {

// The toolbar read back as words: "Cancel", "button 0 Today", "flexible", "title Zone", "Done".
std::vector<std::string> describe(const UIToolbar& toolbar) {
    std::vector<std::string> out;
    for (const auto& item : toolbar.items()) {
        // The spacer test comes first, so a flexible item is reported as one whatever the later
        // tests would say of it. A custom view that is not a label falls through to the last two
        // branches. A system item reads as its title, or as "system" when that is empty, and other
        // items show their tag so that a test can check the numbering too.
        if (item->isFlexibleSpace()) out.push_back("flexible");
        else if (auto label = std::dynamic_pointer_cast<UILabel>(item->customView())) out.push_back("title " + label->text());
        else if (item->systemItem()) out.push_back(item->title().empty() ? "system" : item->title());
        else out.push_back("button " + std::to_string(item->tag()) + " " + item->title());
    }
    return out;
}

// Runs the action and hands back the reason of the NSException it raises, so a test can compare
// the whole message. A wrong exception name is recorded as a failure but the reason is still
// returned. Exceptions of other types are not caught here.
std::string reasonOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        return e.reason();
    }
    // Matches none of the messages the tests expect, so an action that raises nothing fails the
    // comparison with readable text.
    return "nothing raised";
}

// A picker whose panel holds a plain view, or none at all.
class PlainPicker : public AbstractSheetPicker {
public:
    // The two flags choose how showing goes: overrides false falls back to the base class,
    // overrides true with withView false yields no view, and both true gives a plain view that is
    // not a wheel.
    static std::shared_ptr<PlainPicker> make(const Value& origin, bool withView, bool overrides) {
        // The constructor is private, which std::make_shared could not reach, so the object is
        // made with new and then initialised with an empty target and empty action names.
        std::shared_ptr<PlainPicker> picker(new PlainPicker(withView, overrides));
        picker->initWithTarget({}, "", "", origin);
        return picker;
    }

protected:
    // Passing the call on to the base class is what lets a test see the abstract class error. The
    // null result leads to the "failed to instantiate" error instead.
    UIViewPtr configuredPickerView() override {
        if (!overrides_) return AbstractSheetPicker::configuredPickerView();
        return withView_ ? std::make_shared<UIView>(CGRectMake(0, 40, 320, 216)) : nullptr;
    }
    // Left empty because the tests with this picker look at raised errors and not at what a target
    // is told.
    void notifyTargetDidSucceedWithAction(std::weak_ptr<Object>, const std::string&, const Value&) override {}

private:
    PlainPicker(bool withView, bool overrides) : withView_(withView), overrides_(overrides) {}
    // Read only when overrides_ is true; otherwise the base class decides and this flag has no
    // effect.
    bool withView_;
    bool overrides_;
};

// A backdrop of the caller's own: deep arrow, content kept 6 points in, drawn in green.
class GreenBackdrop : public UIPopoverBackgroundView {
public:
    std::string className() const override { return "GreenBackdrop"; }
    // The expected bubble height and panel position in the backdrop test are worked out from this
    // 20 and the insets of 6, so a change here must be carried over there.
    double arrowHeight() const override { return 20; }
    double arrowBase() const override { return 30; }
    UIEdgeInsets contentViewInsets() const override { return UIEdgeInsetsMake(6, 6, 6, 6); }
    // Ignores the rectangle passed in and fills the whole bounds, so the colour also shows in the
    // strip between the bubble's edge and the panel. Without a current context nothing is drawn.
    void drawRect(CGRect) override {
        if (CGContext* context = UIGraphicsGetCurrentContext()) {
            // A green of 0.6 is 153 of 255, the value the pixel check in the backdrop test
            // compares with.
            context->setFillColor(UIColor::colorWithRed(0, 0.6, 0, 1).cgColor());
            context->fillRect(bounds());
        }
    }
};

class SheetPickerTest : public SheetPickerFixture {
protected:
    // Builds a picker over three rows with row 1, Oracle, selected, and leaves showing it to the
    // test. It needs start() to have run, since the origin button is created there. A missing done
    // block is replaced by one that does nothing, while a missing cancel block is passed on empty.
    SheetStringPickerPtr stringPicker(SheetStringPicker::DoneBlock done = {}, SheetStringPicker::CancelBlock cancel = {}) {
        return SheetStringPicker::initWithTitle("Server", Array{"MySQL", "Oracle", "DB2"}, 1,
                                                done ? done : [](SheetStringPicker&, std::int64_t, const Value&) {}, cancel,
                                                originValue());
    }
};

TEST_F(SheetPickerTest, TheToolbarHoldsCancelTheCustomButtonsTheTitleAndDoneInOrder) {
    start("iphone");
    struct Case {
        bool hideCancel;
        int customButtons;
        std::optional<std::string> title;
        std::vector<std::string> expected;
    };
    // A title of nullopt and an empty title differ: the first leaves out the label and one of the
    // two spacers, the second keeps a label with no text between both spacers. The custom buttons
    // stand after Cancel, numbered from 0 in the order they were added.
    const std::vector<Case> cases{
        {false, 0, "Server", {"Cancel", "flexible", "title Server", "flexible", "Done"}},
        {true, 0, "Server", {"flexible", "title Server", "flexible", "Done"}},
        {false, 0, std::nullopt, {"Cancel", "flexible", "Done"}},
        {true, 3, std::nullopt, {"button 0 One", "button 1 Two", "button 2 Three", "flexible", "Done"}},
        {false, 3, "", {"Cancel", "button 0 One", "button 1 Two", "button 2 Three", "flexible", "title ", "flexible", "Done"}},
    };
    for (const Case& c : cases) {
        // A new picker for each case, because custom buttons added to a shared one would pile up
        // from case to case.
        auto picker = stringPicker();
        picker->setHideCancel(c.hideCancel);
        picker->setTitle(c.title);
        const char* titles[] = {"One", "Two", "Three"};
        for (int i = 0; i < c.customButtons; ++i) picker->addCustomButtonWithTitle(titles[i], Value(i));
        picker->showSheetPicker();
        // Read straight after showing, without settling: the toolbar must be complete when
        // showSheetPicker returns.
        EXPECT_EQ(describe(*picker->toolbar()), c.expected);
        picker->dismissPicker();
        // Lets the dismissal finish before the next case opens its own sheet.
        driver->settle();
    }
}

TEST_F(SheetPickerTest, TheTitleLabelFitsAShortTitleAndCutsALongOneAt180Points) {
    start("iphone");
    // One title well under the limit and one of sixty wide letters that is sure to exceed it.
    for (const std::string& title : {std::string("Zone"), std::string(60, 'W')}) {
        auto picker = stringPicker();
        picker->setTitle(title);
        picker->showSheetPicker();
        UIView* label = nullptr;
        // The title is the one item here with a custom view, since no custom buttons are added, so
        // the loop finds its label.
        for (const auto& item : picker->toolbar()->items())
            if (item->customView()) label = item->customView().get();
        ASSERT_NE(label, nullptr);
        if (title.size() < 10) {
            // The natural width depends on the font, so it is held to a range; the cut width is a
            // fixed number and is compared exactly.
            EXPECT_GT(label->frame().size.width, 20);
            EXPECT_LT(label->frame().size.width, 100);
        } else {
            EXPECT_EQ(label->frame().size.width, 180);
        }
        picker->dismissPicker();
        driver->settle();
    }
}

TEST_F(SheetPickerTest, OnAPhoneThePanelSlidesUpScreenWideInAWindowOfItsOwnOverADimAndGoesWithIt) {
    start("iphone");
    UIWindow& appWindow = driver->window();
    std::vector<std::string> heard;
    bool shownWhenTold = false;
    // Watches the picker without owning it. Once the block below ends, the test holds no strong
    // pointer, so a picker still alive after that is being kept by its own presentation.
    std::weak_ptr<SheetStringPicker> weak;
    {
        // The block uses the picker it is handed instead of capturing the shared pointer, which
        // would make the picker own itself through its block and spoil the release check.
        auto picker = stringPicker([&](SheetStringPicker& p, std::int64_t index, const Value& row) {
            heard.push_back("done " + std::to_string(index) + " " + row.stringValue());
            shownWhenTold = p.actionSheet() && p.actionSheet()->presented() && p.actionSheet()->superview();
        });
        weak = picker;
        picker->showSheetPicker();
    }
    driver->settle();
    // Takes a strong pointer for the checks that follow. It has to be dropped again before Done is
    // tapped.
    auto picker = weak.lock();
    ASSERT_TRUE(picker) << "a shown picker keeps itself";
    ASSERT_TRUE(picker->actionSheet());
    const UIWindow* sheetWindow = picker->actionSheet()->actionSheetWindow();
    EXPECT_NE(sheetWindow, &appWindow);
    EXPECT_EQ(sheetWindow->windowLevel(), UIWindowLevelAlert);
    EXPECT_TRUE(sheetWindow->isKeyWindow());
    EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 2u);
    // The panel is 260 high on a screen of 375 by 667, so its top lies at 407.
    EXPECT_EQ(panelFrame(*picker), CGRectMake(0, 667 - 260, 375, 260));
    EXPECT_EQ(picker->presentFromRect(), CGRectMake(0, 0, 375, 260));
    EXPECT_EQ(picker->actionSheet()->backgroundColor(), UIColor::colorWithWhite(0, 0.5));
    // This point is clear of both the button and the panel. The background of 0.9 white is about
    // 230, and half black over it gives about 115, so the limit of 140 separates dimmed from
    // undimmed.
    const RGBA8 dimmed = driver->pixelAt(300, 60);
    EXPECT_LT(dimmed.r, 140) << "the screen behind is dimmed";
    driver->snap("picker-string-iphone.png");

    // The dim takes touches and does nothing with them.
    ASSERT_TRUE(driver->tapAt(187, 100));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(picker->actionSheet() && picker->actionSheet()->presented());

    // Were this pointer kept, the picker would outlive its dismissal and the expiry check below
    // would fail.
    picker.reset();
    ASSERT_TRUE(driver->tap("Done"));
    EXPECT_EQ(heard, std::vector<std::string>{"done 1 Oracle"});
    EXPECT_TRUE(shownWhenTold) << "told before the panel starts to close";
    EXPECT_TRUE(weak.expired()) << "released once dismissed";
    EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 1u) << "the sheet's window went with it";
    EXPECT_TRUE(appWindow.isKeyWindow());
    // The application's window is left with just the root view, so nothing of the sheet was added
    // to it.
    EXPECT_EQ(appWindow.subviews().size(), 1u);
}

TEST_F(SheetPickerTest, OnAPadThePanelStandsInAPopoverThatAnOutsideTouchCancelsAndReleases) {
    start("ipad");
    std::vector<std::string> heard;
    bool shownWhenTold = false;
    std::weak_ptr<SheetStringPicker> weak;
    // Watched separately from the picker, so that a popover kept alive by something else would
    // show up too.
    std::weak_ptr<UIPopoverController> popover;
    {
        auto picker = stringPicker([&](SheetStringPicker& p, std::int64_t, const Value&) {
            heard.push_back("done");
            shownWhenTold = p.popOverController() && p.popOverController()->isPopoverVisible();
        }, [&](SheetStringPicker&) { heard.push_back("cancel"); });
        weak = picker;
        picker->showSheetPicker();
        popover = picker->popOverController();
        EXPECT_EQ(panelFrame(*picker).size, (CGSize{320, 260}));
        EXPECT_EQ(picker->popOverController()->popoverContentSize(), (CGSize{320, 260}));
    }
    driver->settle();
    driver->snap("picker-string-ipad.png");
    // Far from the origin button near the top left and from the 320 point wide popover beside it,
    // so it counts as an outside touch.
    ASSERT_TRUE(driver->tapAt(900, 700));
    EXPECT_EQ(heard, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(weak.expired()) << "the picker lets go of itself after an outside touch";
    EXPECT_TRUE(popover.expired()) << "and of its popover";

    // Done tells the caller while the popover is still up.
    auto picker = stringPicker([&](SheetStringPicker& p, std::int64_t, const Value&) {
        heard.push_back("done");
        shownWhenTold = p.popOverController() && p.popOverController()->isPopoverVisible();
    });
    picker->showSheetPicker();
    driver->settle();
    ASSERT_TRUE(driver->tap("Done"));
    // The list still holds "cancel" from the first picker, so its last entry is the one to look
    // at.
    EXPECT_EQ(heard.back(), "done");
    EXPECT_TRUE(shownWhenTold);
    EXPECT_FALSE(picker->popOverController());
}

TEST_F(SheetPickerTest, CustomButtonsSetAValueOrCloseFirstAndThenActWithoutNotifying) {
    start("iphone");
    std::vector<std::string> heard;
    auto picker = SheetStringPicker::initWithTitle("Server", Array{"MySQL", "Oracle", "DB2"}, 0, caller, "picked:origin:",
                                                   "cancelled:", originValue());
    // The three buttons cover the three kinds of action: a value to select, a target with an
    // action name, and a block.
    picker->addCustomButtonWithTitle("Last", Value(2));
    picker->addCustomButtonWithTitle("Reset", caller, "reset");
    // Captures the local variable by reference, so the block does not own the picker that stores
    // it. The variable lives to the end of the test, past the tap that runs the block. The text it
    // records tells whether the sheet was already gone at that moment.
    picker->addCustomButtonWithTitle("Note", [&] { heard.push_back(picker->actionSheet() ? "block while shown" : "block after close"); });
    picker->showSheetPicker();
    driver->settle();

    ASSERT_TRUE(driver->tap("Last"));
    // The picker's own index and the row on the wheel are checked separately, since both have to
    // follow the button, here from row 0 to row 2.
    EXPECT_EQ(picker->selectedIndex(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<UIPickerView>(picker->pickerView())->selectedRowInComponent(0), 2);
    EXPECT_TRUE(picker->actionSheet() && picker->actionSheet()->presented()) << "a value button leaves the panel open";
    EXPECT_TRUE(caller->calls.empty());

    ASSERT_TRUE(driver->tap("Reset"));
    ASSERT_EQ(caller->calls.size(), 1u);
    EXPECT_EQ(caller->calls[0].action, "reset");
    EXPECT_FALSE(picker->actionSheet());

    // The Reset button closed the panel, so the same picker is shown a second time; its buttons
    // are still there.
    picker->showSheetPicker();
    driver->settle();
    ASSERT_TRUE(driver->tap("Note"));
    EXPECT_EQ(heard, std::vector<std::string>{"block after close"});
    // The one call is the earlier "reset", as the Note button's block does not go through the
    // caller.
    EXPECT_EQ(caller->calls.size(), 1u) << "neither success nor cancel was sent";
}

TEST_F(SheetPickerTest, TargetActionsReceiveTheValueAndTheOriginAndCancelTheOrigin) {
    start("iphone");
    auto picker = SheetStringPicker::showPickerWithTitle("Server", Array{"MySQL", "Oracle"}, 1, caller, "picked:origin:",
                                                         "cancelled:", originValue());
    driver->settle();
    ASSERT_TRUE(driver->tap("Done"));
    // Shows the same picker again after Done, so one object delivers first the success call and
    // then the cancel call.
    picker->showSheetPicker();
    driver->settle();
    ASSERT_TRUE(driver->tap("Cancel"));
    ASSERT_EQ(caller->calls.size(), 2u);
    // The success argument is a pair, with the selected row's index first and the origin second.
    // Cancel passes the origin by itself, not in a pair.
    EXPECT_EQ(caller->calls[0].argument[0].intValue(), 1);
    EXPECT_EQ(caller->calls[0].argument[1].asObjectOf<UIButton>(), origin);
    EXPECT_EQ(caller->calls[1].action, "cancelled:");
    EXPECT_EQ(caller->calls[1].argument.asObjectOf<UIButton>(), origin);

    // A cancel action the target does not answer is skipped.
    auto silent = SheetStringPicker::showPickerWithTitle("Server", Array{"MySQL"}, 0, caller, "picked:origin:", "gone:",
                                                         originValue());
    driver->settle();
    ASSERT_TRUE(driver->tap("Cancel"));
    EXPECT_EQ(caller->calls.size(), 2u);
}

// A turn leaves the phone's sheet up with what was chosen on it, at the bottom of the turned
// screen and as wide as it, its Done at the right end; nobody is told of the turn.
TEST_F(SheetPickerTest, TurningThePhoneKeepsThePanelLaidOutForTheTurnedScreenWithItsChoice) {
    start("iphone");
    std::vector<std::string> heard;
    auto picker = stringPicker([&](SheetStringPicker&, std::int64_t index, const Value& row) {
        heard.push_back("done " + std::to_string(index) + " " + row.stringValue());
    }, [&](SheetStringPicker&) { heard.push_back("cancel"); });
    picker->addCustomButtonWithTitle("Last", Value(2));
    picker->showSheetPicker();
    driver->settle();
    // Moves the choice from the initial row 1 to row 2, so a turn that rebuilt the wheel from its
    // starting value would be noticed.
    ASSERT_TRUE(driver->tap("Last"));
    // Portrait stands between the two landscape turns, so the screen size changes at every step
    // and the panel has to be laid out anew each time.
    for (auto [turn, screenSize] : {std::pair{UIInterfaceOrientation::LandscapeLeft, CGSize{667, 375}},
                                    std::pair{UIInterfaceOrientation::Portrait, CGSize{375, 667}},
                                    std::pair{UIInterfaceOrientation::LandscapeRight, CGSize{667, 375}}}) {
        UIDevice::currentDevice().setOrientation(turn);
        driver->settle();
        SCOPED_TRACE(screenSize.width);
        ASSERT_TRUE(picker->actionSheet() && picker->actionSheet()->presented());
        EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 2u);
        // In landscape the top is at 375 - 260 = 115 and the width 667; in portrait it is back at
        // 407 and 375.
        EXPECT_EQ(panelFrame(*picker), CGRectMake(0, screenSize.height - 260, screenSize.width, 260));
        EXPECT_EQ(picker->toolbar()->frame().size.width, screenSize.width);
        EXPECT_EQ(picker->pickerView()->frame().size.width, screenSize.width);
        EXPECT_EQ(picker->actionSheet()->bgView()->frame(), picker->actionSheet()->view()->frame()) << "white under the panel";
        // Samples the lowest row of pixels, where a panel background left at its old size or place
        // would let the dim show through.
        EXPECT_EQ(driver->pixelAt(screenSize.width / 2, screenSize.height - 1), (RGBA8{255, 255, 255, 255})) << "no dim below the wheel";
        const UIView* done = driver->viewWithText("Done");
        ASSERT_TRUE(done);
        // Converted to window coordinates first, because the frame of a view inside the bar says
        // nothing about its place on the screen. In landscape the left edge must lie beyond 567.
        EXPECT_GT(done->convertRectToView(done->bounds(), nullptr).origin.x, screenSize.width - 100) << "at the bar's right end";
        EXPECT_EQ(std::dynamic_pointer_cast<UIPickerView>(picker->pickerView())->selectedRowInComponent(0), 2);
    }
    driver->snap("picker-string-iphone-turned.png");
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(driver->tap("Done"));
    // The whole list is compared, so a cancel sent during any of the turns would fail here as
    // well.
    EXPECT_EQ(heard, std::vector<std::string>{"done 2 DB2"});
    EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 1u);
}

TEST_F(SheetPickerTest, CallerErrorsRaiseWithTheirMessages) {
    start("iphone");
    // The origin is a string, which is refused while the picker is being initialised, so there is
    // nothing to show or dismiss in this case.
    EXPECT_EQ(reasonOf([&] { SheetStringPicker::initWithTitle("x", Array{}, 0, caller, "", "", Value("field")); }),
              "Invalid origin provided to SheetPicker ( field )");
    auto abstract = PlainPicker::make(originValue(), true, false);
    EXPECT_EQ(reasonOf([&] { abstract->showSheetPicker(); }),
              "This is an abstract class, you must use a subclass of AbstractSheetPicker (like SheetStringPicker)");
    abstract->dismissPicker();
    // The origin is valid here and the rows are absent, so creation succeeds and the error comes
    // when the picker is shown.
    auto noRows = SheetStringPicker::initWithTitle("x", std::nullopt, 0, caller, "", "", originValue());
    EXPECT_EQ(reasonOf([&] { noRows->showSheetPicker(); }), "Picker view failed to instantiate, perhaps you have invalid component data.");
    noRows->dismissPicker();

    auto picker = stringPicker();
    picker->addCustomButtonWithTitle("One", Value(0));
    picker->addCustomButtonWithTitle("Two", Value(1));
    picker->showSheetPicker();
    // An item that belongs to no toolbar. Handing it straight to customButtonPressed allows tags
    // that no real button of this picker carries.
    UIBarButtonItem stray;
    stray.setTag(3);
    // Two buttons have the tags 0 and 1, so 3 lies past the end and -1 before the start; both must
    // be refused before the button list is indexed.
    EXPECT_EQ(reasonOf([&] { picker->customButtonPressed(stray); }), "Bad custom button tag: 3, custom button count: 2");
    stray.setTag(-1);
    EXPECT_EQ(reasonOf([&] { picker->customButtonPressed(stray); }), "Bad custom button tag: -1, custom button count: 2");
    // Replaces the second button's action with a number that stands for no known kind. Tag 1 is in
    // range, so the call passes the tag check and reaches the choice by action type.
    picker->customButtons()[1].buttonAction = 7;
    stray.setTag(1);
    EXPECT_EQ(reasonOf([&] { picker->customButtonPressed(stray); }), "Unknown action type");
    picker->dismissPicker();

    auto plain = PlainPicker::make(originValue(), true, true);
    plain->addCustomButtonWithTitle("One", Value(0));
    plain->showSheetPicker();
    // The tag is valid and the button carries a value, but this picker's view is a plain one with
    // no row to select, which is what raises the error.
    stray.setTag(0);
    EXPECT_EQ(reasonOf([&] { plain->customButtonPressed(stray); }),
              "customButtonPressed not overridden, cannot interact with subclassed pickerView");
    plain->dismissPicker();
    auto noView = PlainPicker::make(originValue(), false, true);
    EXPECT_EQ(reasonOf([&] { noView->showSheetPicker(); }), "Picker view failed to instantiate, perhaps you have invalid component data.");
    noView->dismissPicker();
    driver->settle();
}

TEST_F(SheetPickerTest, APickerOpenedFromABarButtonItemPointsItsPopoverAtTheItem) {
    start("ipad");
    auto item = UIBarButtonItem::initWithTitle("Since", UIBarButtonItemStyle::Plain, {});
    auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 700, 1024, 44));
    bar->setItems({item});
    screen->view()->addSubview(bar);
    // The bar is laid out before the picker opens, since the popover needs the item's view to
    // point at.
    bar->layoutIfNeeded();
    ASSERT_NE(item->view(), nullptr);
    auto picker = SheetStringPicker::showPickerWithTitle("Server", Array{"MySQL"}, 0, caller, "picked:origin:", "",
                                                         Value(std::static_pointer_cast<Object>(item)));
    driver->settle();
    EXPECT_EQ(picker->barButtonItem(), item);
    // The bar starts at y 700, near the bottom of the screen, so the popover has to stand above it
    // with its arrow pointing down and end no lower than 700.
    EXPECT_EQ(picker->popOverController()->popoverArrowDirection(), UIPopoverArrowDirectionDown);
    const CGRect frame = picker->popOverController()->popoverFrame();
    EXPECT_LE(CGRectGetMaxY(frame), 700);
    ASSERT_TRUE(driver->tap("Done"));
    // The bar button item itself comes back as the origin, not the view that draws it. Using at()
    // makes a missing call throw instead of reading past the end.
    EXPECT_EQ(caller->calls.at(0).argument[1].asObjectOf<UIBarButtonItem>(), item);
}

// The popover on a pad is drawn with the picker's backdrop class when one is set: an instance
// fills the bubble, is told where the arrow points, and keeps the panel in by its insets.
TEST_F(SheetPickerTest, APadPickersPopoverIsDrawnWithTheBackdropClassItWasGiven) {
    start("ipad");
    // The first picker is given no class and acts as the control: its popover must contain no
    // backdrop view of any kind.
    auto plain = stringPicker();
    EXPECT_FALSE(plain->popoverBackgroundViewClass());
    plain->showSheetPicker();
    driver->settle();
    EXPECT_FALSE(plain->popOverController()->popoverBackgroundViewClass());
    EXPECT_TRUE(driver->viewsOfClass<UIPopoverBackgroundView>().empty());
    plain->dismissPicker();
    driver->settle();

    auto picker = stringPicker();
    const auto backdropClass = Class<UIPopoverBackgroundView>::of<GreenBackdrop>();
    // Set before showing, as the popover is created when the picker is shown.
    picker->setPopoverBackgroundViewClass(backdropClass);
    picker->showSheetPicker();
    driver->settle();
    const UIPopoverControllerPtr& popover = picker->popOverController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->popoverBackgroundViewClass(), backdropClass);
    const std::vector<GreenBackdrop*> backdrops = driver->viewsOfClass<GreenBackdrop>();
    ASSERT_EQ(backdrops.size(), 1u);
    GreenBackdrop& backdrop = *backdrops[0];
    const CGRect bubble = popover->popoverFrame();
    EXPECT_EQ(backdrop.convertRectToView(backdrop.bounds(), nullptr), bubble) << "fills the bubble";
    EXPECT_EQ(backdrop.arrowDirection(), popover->popoverArrowDirection());
    ASSERT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    // The tip over the button's middle, the body 20 points below it, the panel 6 in.
    const CGRect button = origin->convertRectToView(origin->bounds(), nullptr);
    // The arrow's offset is measured from the middle of the bubble, so adding the two gives the
    // tip, which must be at the button's middle, 40 + 60 = 100.
    EXPECT_EQ(CGRectGetMidX(bubble) + backdrop.arrowOffset(), CGRectGetMidX(button));
    // The insets add 6 on each side, and the arrow adds 20 to the height alone, which makes 332 by
    // 292.
    EXPECT_EQ(bubble.size, (CGSize{320 + 12, 260 + 12 + 20}));
    EXPECT_EQ(panelFrame(*picker), CGRectMake(bubble.origin.x + 6, bubble.origin.y + 20 + 6, 320, 260));
    // Three points in from the left lies inside the 6 point inset, and 100 down is past the arrow
    // and beside the panel, so the backdrop alone is visible there.
    const RGBA8 edge = driver->pixelAt(bubble.origin.x + 3, bubble.origin.y + 100);
    EXPECT_EQ(edge, (RGBA8{0, 153, 0, 255})) << "the backdrop shows around the panel";
    driver->snap("picker-string-ipad-backdrop.png");
    ASSERT_TRUE(driver->tap("Done"));
    EXPECT_TRUE(driver->viewsOfClass<GreenBackdrop>().empty());
}

}  // namespace
