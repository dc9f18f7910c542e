// The form controller and the form table on screen: controller classes by name, sub-form
// presentation by mode, keyboard insets, the table's visible rows and labeling, sorting.

#include <gtest/gtest.h>

#include "forms/FormBooleanElement.h"
#include "forms/FormButtonElement.h"
#include "forms/FormDialogDataSource.h"
#include "forms/FormDialogTableDelegate.h"
#include "forms/FormLabelElement.h"
#include "forms/FormSortingSection.h"
#include "forms/FormTableViewCell.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIPopoverController.h"
#include "screens/BaseViewController.h"
#include "screens/DetailForm.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/forms/FormTesting.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// Puts forms up in a driven window and checks which controller appears, how the table lays out its
// rows and what a fetch returns. Tests build a root from label and sectionOf, hand it to the
// fixture's show, act through driver or a posted keyboard notification, and call driver->settle()
// before reading geometry. The fixture's navigation and table() stand for the form shown last, so
// a test may call show more than once. Sorting tests read their result back through fetchedOrder,
// which sees the elements and not the cells. The notification center and the device orientation
// are shared by the whole process.
FormLabelElementPtr label(std::string title, Value value = Value()) {
    return std::make_shared<FormLabelElement>(std::move(title), std::move(value));
}

TEST_F(FormScreenTest, ControllersAreFoundByTheRootsControllerName) {
    auto root = rootOf({sectionOf({label("Name")})});
    auto plain = FormDialogController::controllerForRoot(root);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->className(), "FormDialogController");
    EXPECT_FALSE(plain->isViewLoaded());  // made without a view: it may be made off the main thread
    EXPECT_EQ(plain->title(), "Form");

    root->setControllerName("Nope");
    // The expectation runs inside the capture, so one call proves both halves of the rule: an
    // unknown name yields null and also a log line.
    std::string log = stderrOf([&] { EXPECT_EQ(FormDialogController::controllerForRoot(root), nullptr); });
    EXPECT_NE(log.find("Couldn't find a class for name Nope"), std::string::npos);
    // The root still carries the name "Nope" here. Asked for a child controller, the form answers
    // with a plain FormDialogController and writes nothing, so an unknown name is no error on this
    // path.
    log = stderrOf([&] { EXPECT_EQ(plain->childControllerForRoot(root)->className(), "FormDialogController"); });
    EXPECT_EQ(log, "");
}

TEST_F(FormScreenTest, AnUnknownActionIsLoggedWithTheControllersClass) {
    auto save = std::make_shared<FormButtonElement>("Save");
    save->setControllerAction("onFoo:");
    show(rootOf({sectionOf({save})}));
    // Only the tap is captured: the action's name is looked up when the button is pressed, and a
    // name that matches nothing must be accepted while the form is built and shown.
    std::string log = stderrOf([&] { driver->tap("Save"); });
    EXPECT_NE(log.find("No method 'onFoo:' was found on controller FormDialogController"), std::string::npos) << log;
}

// A row that opens a sub-form in each presentation mode, on a pad and on a phone.
TEST_F(FormScreenTest, SubFormsAreShownAsTheirPresentationModeSays) {
    struct Case {
        std::string device;
        int mode;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"iphone", 0, "pushed"},  {"iphone", 1, "pushed"},  {"iphone", 2, "pushed"}, {"ipad", 0, "pushed"},
        {"ipad", 1, "popover"},   {"ipad", 2, "popover in navigation"},              {"ipad", 3, "modal"},
        {"iphone", 4, "modal"},   {"ipad", 5, "modal"},     {"ipad", 9, "nothing"},
    };
    // Each case shows a new child in a new form. The depth test below depends on that: a
    // controller pushed in one case must not be counted in the next.
    for (const Case& c : cases) {
        auto child = label("Details");
        child->addSection(sectionOf({label("Inner row")}));
        child->setPresentationMode(c.mode);
        auto shown = show(rootOf({sectionOf({child})}), c.device);
        ASSERT_TRUE(driver->tap("Details")) << c.device << " " << c.mode;
        driver->settle();
        std::string outcome = "nothing";
        // The checks go from the stack outwards. A depth of 2 is the form plus its child, so it
        // means pushed; then a presented controller means modal. A popover may be held by the form
        // itself or reached through the sub-form, and only the second way shows whether its
        // content is wrapped in a navigation controller. Mode 9 matches none of them and stays
        // "nothing".
        if (navigation->viewControllers().size() == 2) outcome = "pushed";
        else if (auto presented = shown->presentedViewController()) outcome = "modal";
        else if (shown->popoverForChildRoot()) outcome = "popover";
        else if (auto sub = std::dynamic_pointer_cast<FormDialogController>(shown->popoverBeingPresentedParent()))
            outcome = sub->popoverBeingPresented() &&
                              std::dynamic_pointer_cast<UINavigationController>(sub->popoverBeingPresented()->contentViewController())
                          ? "popover in navigation"
                          : "popover";
        EXPECT_EQ(outcome, c.expected) << c.device << " mode " << c.mode;
        // A plain popover that the form holds through popoverForChildRoot has no sub-form to ask,
        // so the size and placement checks run for it only when popoverBeingPresentedParent gives
        // one.
        if (c.expected == "popover in navigation" || (c.expected == "popover" && shown->popoverBeingPresentedParent())) {
            auto sub = std::dynamic_pointer_cast<FormDialogController>(shown->popoverBeingPresentedParent());
            ASSERT_TRUE(sub);
            const UIPopoverControllerPtr& popover = sub->popoverBeingPresented();
            ASSERT_TRUE(popover);
            EXPECT_EQ(popover->popoverContentSize(), (CGSize{320, 360}));
            EXPECT_EQ(bool(std::dynamic_pointer_cast<UINavigationController>(popover->contentViewController())), c.mode == 2);
            // The arrow points at the tapped row.
            const CGRect row = table().convertRectToView(table().rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)), nullptr);
            const CGRect bubble = popover->popoverFrame();
            // The bubble has to lie wholly below, above, right or left of the row, with one point
            // of slack. For a row whose bottom edge is at y 88, a bubble starting at y 87 or more
            // still counts as below it.
            EXPECT_TRUE(bubble.origin.y >= CGRectGetMaxY(row) - 1 || CGRectGetMaxY(bubble) <= row.origin.y + 1 ||
                        bubble.origin.x >= CGRectGetMaxX(row) - 1 || CGRectGetMaxX(bubble) <= row.origin.x + 1);
            // Closed as the form closes itself: the popover goes and the form lets go of it.
            sub->popToPreviousRootElement();
            driver->settle();
            // The local sub keeps the sub-form alive after its popover has gone, which is what
            // allows it to be asked here.
            EXPECT_FALSE(sub->popoverBeingPresented());
        }
        // Modes 4 and 5 also end as modal, but the button is looked for in mode 3 alone.
        if (c.mode == 3) {
            // The modal form has a "Close" on the left that dismisses it.
            auto modal = std::dynamic_pointer_cast<UINavigationController>(shown->presentedViewController());
            ASSERT_TRUE(modal);
            UIBarButtonItemPtr close = modal->topViewController()->navigationItem()->leftBarButtonItem();
            ASSERT_TRUE(close);
            EXPECT_EQ(close->title(), "Close");
            EXPECT_TRUE(driver->tapView(close->view()));
            driver->settle();
            // Read only after settle, so that the dismissal started by the tap has run its course.
            EXPECT_EQ(shown->presentedViewController(), nullptr);
        }
    }
}

// The keyboard as the notification center brings it: frames in window coordinates.
void postKeyboard(const char* name, CGRect end) {
    // Only the end frame and the duration in seconds are sent, with no begin frame, so a receiver
    // has to work out its room from where the keys end up. The frame travels as text and has to be
    // parsed back into a rectangle.
    Dictionary info;
    info.set(UIKeyboardFrameEndUserInfoKey, Value(NSStringFromCGRect(end)));
    info.set(UIKeyboardAnimationDurationUserInfoKey, Value(0.25));
    NSNotificationCenter::defaultCenter().postNotificationName(name, info);
}

TEST_F(FormScreenTest, ATallFormMakesRoomForTheKeyboard) {
    auto section = std::make_shared<FormSection>();
    for (int i = 0; i < 40; ++i) section->addElement(label("Row " + std::to_string(i)));
    auto tall = show(rootOf({section}));
    // Both frames assume a window 1024 wide and 768 high. The raised keyboard starts at y 416 and
    // reaches the bottom edge; the lowered one starts at y 768, just outside the window.
    const CGRect up = CGRectMake(0, 768 - 352, 1024, 352), down = CGRectMake(0, 768, 1024, 352);
    postKeyboard(UIKeyboardWillShowNotification, up);
    driver->settle();
    // The table reaches the window's bottom here, so the covered part is the whole keyboard: 768 -
    // 416 = 352. The scroll indicators must get the same room, or they would run on behind the
    // keys.
    EXPECT_EQ(table().contentInset().bottom, 352);
    EXPECT_EQ(table().scrollIndicatorInsets().bottom, 352);
    // Already up, they move (a turn, other keys): the room follows them.
    postKeyboard(UIKeyboardWillShowNotification, CGRectMake(0, 300, 1024, 468));
    driver->settle();
    // The second notification comes without a hide between them. The inset is replaced and not
    // added to: 468, where adding up would give 352 + 468 = 820.
    EXPECT_EQ(table().contentInset().bottom, 468);
    postKeyboard(UIKeyboardWillHideNotification, down);
    driver->settle();
    EXPECT_EQ(table().contentInset().bottom, 0);

    // Off screen nothing changes.
    tall->viewWillDisappear(false);
    // The form has been told by hand that it is leaving, while its table stays in place and can
    // still be measured. A form that went on listening would take an inset of 352 here.
    postKeyboard(UIKeyboardWillShowNotification, up);
    driver->settle();
    EXPECT_EQ(table().contentInset().bottom, 0);
}

// A form that ends above the screen's bottom (in a pad's popover) makes room only for what
// the keys cover of it: a keyboard's whole height would leave a row scrolled to the middle of
// the rest at the form's top, the rows above it out of sight.
TEST_F(FormScreenTest, AFormEndingAboveTheScreensBottomMakesRoomForWhatTheKeysCover) {
    auto section = std::make_shared<FormSection>();
    for (int i = 0; i < 40; ++i) section->addElement(label("Row " + std::to_string(i)));
    show(rootOf({section}));
    // The form's bottom edge moves to 40 + 460 = 500, which leaves 268 points of window below it.
    navigation->view()->setFrame(CGRectMake(200, 40, 600, 460));
    driver->settle();
    // Converting to a null view gives window coordinates, the same space the keyboard frames are
    // in.
    const double bottom = CGRectGetMaxY(table().convertRectToView(table().bounds(), nullptr));
    // Asserted because the sum at the end holds only while the table really ends at 500.
    ASSERT_EQ(bottom, 500);
    postKeyboard(UIKeyboardWillShowNotification, CGRectMake(0, 768 - 396, 1024, 396));
    driver->settle();
    // The keys start at 768 - 396 = 372, so they cover 500 - 372 = 128 points of the table, far
    // less than their own height of 396.
    EXPECT_EQ(table().contentInset().bottom, 500 - (768 - 396));
}

TEST_F(FormScreenTest, AKeyboardThatGoesGivesItsRoomBackAndTheFormScrollsBackToItsContent) {
    show(rootOf({sectionOf({label("Only row")})}));
    postKeyboard(UIKeyboardWillShowNotification, CGRectMake(0, 100, 1024, 668));  // covers the content
    driver->settle();
    EXPECT_EQ(table().contentInset().bottom, 668);
    // One row cannot fill the table, so an offset of 300 is possible only because of the 668
    // points of extra room. Once that room goes, the offset has to come back as well, or the row
    // would stay out of sight.
    table().setContentOffset(CGPointMake(0, 300));  // scrolled into the keyboard's room
    // Its end frame starts below the content, as a leaving keyboard's does.
    postKeyboard(UIKeyboardWillHideNotification, CGRectMake(0, 768, 1024, 668));
    driver->settle();
    EXPECT_EQ(table().contentInset().bottom, 0);
    EXPECT_EQ(table().scrollIndicatorInsets().bottom, 0);
    // A scroll view at rest at its top has an offset of minus its top inset, so the row is
    // expected just below any bar and not at a fixed 0.
    EXPECT_EQ(table().contentOffset().y, -table().contentInset().top);
}

// On a notched phone the form's end scrolls clear of the home indicator's strip, upright and
// sideways, before the keys come and after they go; the keys' room covers the strip.
TEST_F(FormScreenTest, AFormsEndScrollsClearOfTheHomeIndicatorsStrip) {
    auto section = std::make_shared<FormSection>();
    for (int i = 0; i < 30; ++i) section->addElement(label("Row " + std::to_string(i), Value("value")));
    show(rootOf({section}), "iphone-notch");
    const FormElementPtr last = section->elements().back();
    // Scrolls as far as the table allows and compares the last row's bottom edge with the top of
    // the strip, both in window coordinates. The strip and the window size are read on every call
    // because a turn changes them. A failed ASSERT_GT leaves only this lambda, not the test.
    auto expectEndClear = [&] {
        table().setContentOffset(table().maximumContentOffset());
        driver->settle();
        const CGRect row = table().convertRectToView(table().rectForRowAtIndexPath(*last->getIndexPath()), nullptr);
        const double strip = UIDevice::currentDevice().safeAreaInsets().bottom;
        ASSERT_GT(strip, 0);
        EXPECT_LE(CGRectGetMaxY(row), table().window()->bounds().size.height - strip);
    };
    for (bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        UIDevice::currentDevice().setOrientation(sideways ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
        driver->settle();
        expectEndClear();
        // Read again after each turn, since width and height change places and the keyboard frame
        // has to end at the new bottom edge.
        const CGSize screen = table().window()->bounds().size;
        const double keys = sideways ? 171 : 291;
        postKeyboard(UIKeyboardWillShowNotification, CGRectMake(0, screen.height - keys, screen.width, keys));
        driver->settle();
        // The inset is the keyboard's height alone. Adding the strip to it would count the same
        // points twice, because the keys already lie over the strip.
        EXPECT_EQ(table().contentInset().bottom, keys);
        postKeyboard(UIKeyboardWillHideNotification, CGRectMake(0, screen.height, screen.width, keys));
        driver->settle();
        expectEndClear();
    }
    // The orientation belongs to the device singleton and would outlive this test. No assertion in
    // the test's own body can return before this line, so it is reached after a failed check too.
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
}

TEST_F(FormScreenTest, HiddenSectionsAndRowsTakeNoPlaceInTheTable) {
    auto hiddenSection = sectionOf({label("A")});
    hiddenSection->setHidden(true);
    show(rootOf({hiddenSection}));
    // A hidden section is left out of the count altogether; it does not remain as a section with
    // no rows.
    EXPECT_EQ(table().numberOfSections(), 0);

    auto hiddenRow = label("Hidden");
    hiddenRow->setHidden(true);
    show(rootOf({sectionOf({label("First"), hiddenRow, label("Last")})}));
    // Rows are counted over the visible elements only, so of three elements two remain and "Last",
    // the third element, stands in the second row.
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
    EXPECT_NE(driver->viewWithText("Last"), nullptr);
    EXPECT_EQ(driver->viewWithText("Hidden"), nullptr);
}

TEST_F(FormScreenTest, LabelingPoliciesShareTheRowsWidth) {
    auto narrow = label("Port", Value("22"));
    auto wide = label("Server address", Value("db.example.com"));
    // Neither a bare header over rows of its own nor a title wider than half the row widens
    // the others' title column: the long one wraps beside its own value.
    auto header = label("Notes kept by the account manager", Value(""));
    auto longTitle = label(std::string(60, 'M'), Value("Call back"));
    auto trimTitle = label("Name", Value());
    // This title goes in a section of its own with another policy: it is given the full content
    // width less 32, as the last check shows, and not a shared column.
    trimTitle->setLabelingPolicy(1);
    show(rootOf({sectionOf({narrow, header, wide, longTitle}), sectionOf({trimTitle})}));
    auto a = std::dynamic_pointer_cast<FormTableViewCell>(cellOf(*narrow));
    auto b = std::dynamic_pointer_cast<FormTableViewCell>(cellOf(*wide));
    ASSERT_TRUE(a && b);
    // Measured with the cell's own font, so the expected width follows the theme. "Server address"
    // is the widest title that counts, and the row titled "Port" has to take that width too, so
    // that the values line up.
    const double widest = a->textLabel()->font().sizeOfString("Server address").width;
    EXPECT_DOUBLE_EQ(a->textLabel()->frame().size.width, widest);
    EXPECT_DOUBLE_EQ(b->textLabel()->frame().size.width, widest);
    EXPECT_DOUBLE_EQ(a->detailTextLabel()->frame().origin.x, b->detailTextLabel()->frame().origin.x);
    auto l = cellOf(*longTitle);
    ASSERT_TRUE(l);
    const UILabel& value = *l->detailTextLabel();
    // The long title gets at least half of what is left after 32 points: in a content view 352
    // wide that is (352 - 32) / 2 = 160. It must still end before the value begins, and the value
    // must keep enough width for its text on one line.
    EXPECT_GE(l->textLabel()->frame().size.width, (l->contentView()->bounds().size.width - 32) / 2);
    EXPECT_LE(CGRectGetMaxX(l->textLabel()->frame()), value.frame().origin.x);
    EXPECT_GE(value.frame().size.width, value.font().sizeOfString("Call back").width);
    EXPECT_GT(table().rectForRowAtIndexPath(*longTitle->getIndexPath()).size.height, 44) << "its title wraps";
    // A header that comes to show a value stands in the column again.
    header->setValue(Value("kept"));
    table().reloadData();
    driver->settle();
    // The cell is fetched again because after a reload the table may use a different cell for the
    // row, and the old pointer could show a stale layout.
    a = std::dynamic_pointer_cast<FormTableViewCell>(cellOf(*narrow));
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->textLabel()->frame().size.width, a->textLabel()->font().sizeOfString("Notes kept by the account manager").width);

    auto c = cellOf(*trimTitle);
    EXPECT_DOUBLE_EQ(c->textLabel()->frame().size.width, c->contentView()->bounds().size.width - 32);
}

// The section's key is the one fetchedOrder looks up, so the two have to be changed together. A
// row made for key "a" has the title "Column a"; results name the key and never the title.
FormSortingSectionPtr sortingSection(std::vector<std::string> keys) {
    auto section = std::make_shared<FormSortingSection>();
    section->setKey("sortingSection");
    for (const std::string& key : keys) {
        auto row = label("Column " + key);
        row->setKey(key);
        section->addElement(row);
    }
    return section;
}

// Has the root write into an empty dictionary and joins the section's array, with a space after
// every key including the last. Keys a and c give "a c ", so expected strings end in a space.
std::string fetchedOrder(FormRootElement& root) {
    Value data{Dictionary()};
    root.fetchValueIntoObject(data);
    std::string order;
    for (const Value& key : data["sortingSection"].asArray()) order += key.stringValue() + " ";
    return order;
}

TEST_F(FormScreenTest, ASortingSectionIsReorderedByDraggingWithinItself) {
    auto sorting = sortingSection({"first", "second", "third"});
    auto other = sectionOf({label("Elsewhere")});
    auto root = rootOf({sorting, other});
    show(root);
    // Showing a sorting section is enough to put the table in editing mode, where the reorder
    // grips appear. A table ignores taps on rows while editing unless selection is allowed
    // explicitly, hence the second check.
    EXPECT_TRUE(table().isEditing());
    EXPECT_TRUE(table().allowsSelectionDuringEditing());
    UITableViewCellPtr firstCell = table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(firstCell && firstCell->reorderControl());
    EXPECT_FALSE(firstCell->reorderControl()->isHidden());
    // Deleting has not been allowed on this section, so there must be no delete control to see: a
    // missing one and a hidden one are both accepted.
    EXPECT_TRUE(firstCell->editingControl() == nullptr || firstCell->editingControl()->isHidden());

    auto centre = [&](const NSIndexPath& path) {
        CGRect r = table().convertRectToView(table().rectForRowAtIndexPath(path), nullptr);
        return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    };
    // The drag has to begin on the grip, since reordering starts there and not on the rest of the
    // row.
    UIView* grip = firstCell->reorderControl();
    CGRect g = grip->convertRectToView(grip->bounds(), nullptr);
    CGPoint from = CGPointMake(CGRectGetMidX(g), CGRectGetMidY(g));
    // The finger keeps its x and stops 10 points past the middle of the third row, far enough for
    // the dragged row to land last: first, second, third becomes second, third, first.
    CGPoint to = CGPointMake(from.x, centre(NSIndexPath::indexPathForRow(2, 0)).y + 10);
    ASSERT_TRUE(driver->drag(from, to, 20));
    driver->settle();
    EXPECT_EQ(fetchedOrder(*root), "second third first ");

    // A drop proposed in another section sends the row back; a move the table reports across
    // sections changes nothing: rows and elements stay in step.
    FormDialogTableDelegate& delegate = *table().formDialogDelegate();
    const NSIndexPath source = NSIndexPath::indexPathForRow(0, 0);
    // The row comes first and the section second, so this proposes row 0 of section 1 and gets the
    // source back. The next proposal stays within section 0 and is returned unchanged.
    EXPECT_EQ(delegate.targetIndexPathForMoveFromRowAtIndexPath(table(), source, NSIndexPath::indexPathForRow(0, 1)), source);
    EXPECT_EQ(delegate.targetIndexPathForMoveFromRowAtIndexPath(table(), source, NSIndexPath::indexPathForRow(1, 0)),
              NSIndexPath::indexPathForRow(1, 0));
    // Calls the data source directly, so the delegate's redirection does not help here: the move
    // itself has to leave both sections as they were.
    table().formDialogDataSource()->moveRowAtIndexPath(table(), source, NSIndexPath::indexPathForRow(0, 1));
    EXPECT_EQ(fetchedOrder(*root), "second third first ");
    EXPECT_EQ(other->elements().size(), 1u);
}

TEST_F(FormScreenTest, SortingRowsCanBeDeletedWhenTheSectionAllowsIt) {
    auto sorting = sortingSection({"a", "b", "c"});
    sorting->setCanDeleteRows(true);
    auto root = rootOf({sorting});
    show(root);
    UITableViewCellPtr second = table().cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(second && second->editingControl());
    // Deleting takes two taps: the control at the row's edge brings out the confirmation button,
    // and only that button removes the row. The button is therefore fetched after the first tap.
    ASSERT_TRUE(driver->tapView(second->editingControl()));
    ASSERT_TRUE(driver->tapView(second->deleteConfirmationButton()));
    driver->settle();
    // The fetched order comes from the elements and the count from the table. Both have to lose
    // the row, or later index paths would point at the wrong element.
    EXPECT_EQ(fetchedOrder(*root), "a c ");
    EXPECT_EQ(table().numberOfRowsInSection(0), 2);
}

// A plain TEST without a window, since fetching works on the elements alone. The extra row has a
// title but no key, and the title is not used in its place: the row is skipped and the others keep
// their order.
TEST(FormSorting, RowsWithoutAKeyAreLeftOutWithALogLine) {
    auto section = sortingSection({"a", "b"});
    section->addElement(std::make_shared<FormLabelElement>("No key", Value()));
    auto root = std::make_shared<FormRootElement>();
    root->addSection(section);
    std::string order;
    std::string log = stderrOf([&] { order = fetchedOrder(*root); });
    EXPECT_EQ(order, "a b ");
    EXPECT_NE(log.find("A row without a key was left out"), std::string::npos);
}

TEST_F(FormScreenTest, PopToPreviousRootElementRunsAtOnce) {
    auto child = label("Details");
    child->addSection(sectionOf({label("Inner")}));
    show(rootOf({sectionOf({child})}), "iphone");
    driver->tap("Details");
    driver->settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // The sub-form is asked to take itself off the stack, and this shared pointer keeps it alive
    // while it does so. The depth check before it ensures that the top controller is the child and
    // not the first form.
    auto sub = std::dynamic_pointer_cast<FormDialogController>(navigation->topViewController());
    sub->popToPreviousRootElement();
    driver->settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A detail form as the screens open it: built on the main queue without a view, then shown.
class DetailTestForm : public FormDialogController, public DetailForm {
public:
    std::string className() const override { return "DetailTestForm"; }
    // Records the thread and the view's state at build time, because by the time the test can
    // look, the form has been shown. The view is checked after initWithRoot, so a view loaded by
    // that call would be noticed. Without a title the form is called "Detail".
    void createForm(const std::optional<std::string>& title) override {
        builtOnMain = DispatchQueue::isMainThread();
        initWithRoot(rootOf({sectionOf({std::make_shared<FormLabelElement>("Built", Value("yes"))})}, title.value_or("Detail")));
        viewLoaded = isViewLoaded();
    }
    void loadData(const Value&) override {}
    CGSize popupContentSize() const override { return {400, 300}; }
    // Both flags start at the value that fails the test, so a form whose createForm never ran
    // cannot pass.
    bool builtOnMain = false;
    bool viewLoaded = true;
};

TEST_F(FormScreenTest, ScreensOpenRealFormsBuiltOnTheMainThreadBeforeTheirView) {
    // Must come before ShowDetail, which is given the form's class by this name.
    registerClass(Class<Object>::of<DetailTestForm>("DetailTestForm"));
    // The fixture's show is not used because the first screen is a BaseViewController and not a
    // form, so driver, theme and navigation are set up here by hand.
    driver = std::make_unique<UIDriver>("iphone");
    installTheme();
    auto screen = std::make_shared<BaseViewController>();
    navigation = std::make_shared<UINavigationController>(screen);
    driver->setRoot(navigation);
    driver->settle();
    screen->ShowDetail(Value(), Class<DetailForm>::named("DetailTestForm"), "Edit bridge", true);
    // The form need not be open when ShowDetail returns, so the run loop is turned until the stack
    // holds the screen and the form.
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    driver->settle();
    auto opened = std::dynamic_pointer_cast<DetailTestForm>(navigation->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->builtOnMain);
    EXPECT_FALSE(opened->viewLoaded);
    EXPECT_NE(driver->viewWithText("Built"), nullptr);
    // The title passed to ShowDetail reached createForm; had it been lost on the way, the form
    // would be called "Detail".
    EXPECT_EQ(opened->title(), "Edit bridge");
}

}  // namespace
