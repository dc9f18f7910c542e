// The keyboard bar over the fields of a screen, and the SQL keyword pad of its query
// variant, driven as a person does: fields tapped, bar buttons and pad keys pressed.

#include <gtest/gtest.h>

#include "Controller/QueryStudio/KeyboardBar.h"
#include "Controller/QueryStudio/SqlKeyboardView.h"
#include "platform/dispatch/TestClock.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// A screen with a text view and two text fields under one bar, which it owns as the query
// tab owns its bar: it makes the field being edited the active one and switches the bar to
// its query variant; it records what the bar tells it.
class FieldsScreen : public UIViewController, public KeyboardBarDelegate, public UITextViewDelegate {
public:
    std::shared_ptr<UITextView> script = std::make_shared<UITextView>(CGRectMake(10, 10, 500, 200));
    std::shared_ptr<UITextField> name = std::make_shared<UITextField>(CGRectMake(10, 220, 300, 30));
    std::shared_ptr<UITextField> owner = std::make_shared<UITextField>(CGRectMake(10, 260, 300, 30));
    KeyboardBarPtr bar;
    // One line for each delegate call, in call order, so a test can compare the whole sequence at
    // once and catch a call too many as well as one missing.
    std::vector<std::string> heard;

    // The bar is made here and not with the fields, because it is null until the view loads.
    // start() uses the bar straight after setRoot, so it relies on the view being loaded by then.
    void viewDidLoad() override {
        for (const UIViewPtr& field : std::vector<UIViewPtr>{script, name, owner}) view()->addSubview(field);
        // The cast goes down to FieldsScreen first and then up to the delegate base, since the
        // delegate bases are separate from the view controller one and cannot be reached from it
        // by a direct static cast.
        script->setDelegate(std::static_pointer_cast<UITextViewDelegate>(std::static_pointer_cast<FieldsScreen>(self())));
        bar = KeyboardBar::init();
        bar->setDelegate(std::static_pointer_cast<KeyboardBarDelegate>(std::static_pointer_cast<FieldsScreen>(self())));
    }
    // Only the script has this screen as its delegate. Editing one of the two text fields does not
    // come through here, so tests that press keywords into a text field call setActiveTextField
    // themselves.
    void textViewDidBeginEditing(UITextView& view) override {
        bar->setActiveTextField(view.self());
        bar->addQuery();
    }
    // The field passed in is the one being moved to, not the one being left: going from the script
    // to the name is heard as "next name". Direction 0 is previous, any other value reads as next,
    // and a field that is neither name nor owner is written down as the script.
    void keyboardBarPreviousNextPressed(KeyboardBar&, int direction, const UIViewPtr& field) override {
        heard.push_back(std::string(direction == 0 ? "previous " : "next ") + (field == name ? "name" : field == owner ? "owner" : "script"));
    }
    void keyboardBarDonePressed(KeyboardBar&) override { heard.push_back("done"); }
};

// Each test calls start() first, which gives it a fresh driver and screen with the bar attached to
// all three fields. The helpers then act through the current screen, so they must not be used
// before start().
class KeyboardBarTest : public ScreenHome {
protected:
    void start(const std::string& device = "ipad") {
        // Assigning the new driver directly would construct it while the old one still lived,
        // because the right side is evaluated before the old pointer is released; hence the reset
        // beforehand.
        driver.reset();  // one application at a time
        driver = std::make_unique<UIDriver>(device);
        installTheme();
        screen = std::make_shared<FieldsScreen>();
        driver->setRoot(screen);
        // The order of this list is the order Previous and Next walk: script, name, owner.
        screen->bar->setTextFields({screen->script, screen->name, screen->owner});
        screen->bar->reloadTextFields();
    }
    void TearDown() override {
        // The screen is null if a test never called start(). The bar is taken off the fields while
        // the driver still exists, and a test that has already cleared them gets a second clear
        // here, so clearing an empty list must do no harm.
        if (screen) screen->bar->clearTextFields();
        driver.reset();
        ScreenHome::TearDown();
    }
    // Edits the script with the caret or selection at the range (UTF-16 units).
    void editScript(const std::string& text, NSRange selection) {
        // The text goes in before the selection because the range counts units of the new text.
        // Becoming first responder is what makes the script the bar's active field, through
        // textViewDidBeginEditing.
        screen->script->setText(text);
        screen->script->becomeFirstResponder();
        screen->script->setSelectedRange(selection);
        driver->settle();
    }
    // A missing item gives false instead of a null dereference, so the caller's ASSERT_TRUE
    // reports it. The tap goes to the item's custom view.
    bool pressBarButton(const UIBarButtonItemPtr& item) {
        return item && driver->tapView(item->customView().get());
    }
    // The view showing in the keyboard's place, below the bar.
    std::string keyboardContent() {
        // Gives "none" without a keyboard view, otherwise the class name of the first subview that
        // is not the bar. That name tells the ordinary layout from the SQL pad.
        UIView* keyboard = driver->window().keyboard().view();
        if (!keyboard) return "none";
        for (const UIViewPtr& view : keyboard->subviews())
            if (view != screen->bar) return view->className();
        return "bar only";
    }

    // Declared before the driver, so it is constructed earlier and destroyed later than anything
    // the driver holds.
    TestClock clock;
    std::unique_ptr<UIDriver> driver;
    std::shared_ptr<FieldsScreen> screen;
};

TEST_F(KeyboardBarTest, ThePadHoldsTheThirtySixKeywordsInOrder) {
    start();
    auto pad = SqlKeyboardView::initWithParent(screen->bar);
    // These are the titles as drawn, so CONSTAINT is spelled here as the pad shows it. What that
    // key types is checked separately in TheConstraintKeyTypesConstraint.
    const std::vector<std::string> expected = {
        "SELECT", "*",     "FROM",  "WHERE", "DISTINCT", "ORDER BY",  "GROUP BY",  "HAVING", "OR",
        "AND",    "JOIN",  "INNER", "LEFT",  "RIGHT",    "INSERT",    "UPDATE",    "DELETE", "CREATE",
        "ALTER",  "DROP",  "IF",    "ELIF",  "CASE",     "WHEN",      "THEN",      "BEGIN",  "END",
        "TABLE",  "VIEW",  "INDEX", "PROCEDURE", "FUNCTION", "CONSTAINT", "TRIGGER", "COMMIT", "ROLLBACK"};
    EXPECT_EQ(pad->keywords(), expected);
    // On a pad screen every key is in view; the keys read the keywords in the same order.
    screen->view()->addSubview(pad);
    // Cells exist only after a layout pass, and a collection view returns none for an item out of
    // view. At most 12 keys of 80 points fit across 1024, so the 36 keys need at least three rows,
    // 90 points of the 200 available.
    pad->layoutIfNeeded();
    EXPECT_EQ(pad->frame(), CGRectMake(0, 0, 1024, 200));
    std::vector<std::string> shown;
    for (std::int64_t i = 0; i < 36; ++i) {
        auto cell = pad->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0));
        ASSERT_TRUE(cell) << i;
        auto key = dynamic_cast<UIButton*>(cell->viewWithTag(SqlKeyboardView::keyTag));
        ASSERT_TRUE(key);
        EXPECT_EQ(key->frame().size, (CGSize{80, 30}));
        shown.push_back(key->currentTitle());
        if (key->currentTitle() == "*") { EXPECT_EQ(key->titleLabel()->font(), UIFont::boldSystemFontOfSize(20)); }
    }
    EXPECT_EQ(shown, expected);
}

TEST_F(KeyboardBarTest, PreviousAndNextAreOnWhereThereIsAFieldToGoTo) {
    start();
    struct Case {
        const char* active;
        std::vector<UIViewPtr> fields;
        bool previous, next;
    };
    auto& s = *screen;
    // The active field is the script in every case; what changes is its place in the list. A field
    // missing from the list is expected to give the same result as the last one: previous on, next
    // off.
    const std::vector<Case> cases = {
        {"the only field", {s.script}, false, false},
        {"the first", {s.script, s.name, s.owner}, false, true},
        {"a middle one", {s.name, s.script, s.owner}, true, true},
        {"the last", {s.name, s.owner, s.script}, true, false},
        {"one not in the list", {s.name, s.owner}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        screen->bar->setTextFields(c.fields);
        screen->bar->setActiveTextField(screen->script);
        EXPECT_EQ(screen->bar->segmentedPreviousNext()->isEnabledForSegmentAtIndex(0), c.previous);
        EXPECT_EQ(screen->bar->segmentedPreviousNext()->isEnabledForSegmentAtIndex(1), c.next);
    }
}

TEST_F(KeyboardBarTest, NextAndPreviousWalkTheFieldsAndDonePutsTheKeyboardAway) {
    start();
    // The tap starts editing, the delegate method then calls addQuery, and the toolbar's tag shows
    // that the variant changed.
    ASSERT_TRUE(driver->tapView(screen->script.get()));
    EXPECT_EQ(screen->bar->toolbar()->tag(), KeyboardBar::queryVariantTag);
    // Previous on the first field does nothing.
    screen->bar->previous();
    EXPECT_TRUE(screen->script->isFirstResponder());
    ASSERT_TRUE(driver->tap("Next"));
    ASSERT_TRUE(driver->tap("Next"));
    EXPECT_TRUE(screen->owner->isFirstResponder());
    EXPECT_FALSE(screen->bar->segmentedPreviousNext()->isEnabledForSegmentAtIndex(1));
    screen->bar->next();  // on the last field: nothing
    ASSERT_TRUE(driver->tap("Previous"));
    EXPECT_TRUE(screen->name->isFirstResponder());
    // The screen makes only the script active, so this shows that the bar itself moves its active
    // field as it walks.
    EXPECT_EQ(screen->bar->activeTextField(), screen->name);
    ASSERT_TRUE(pressBarButton(screen->bar->buttonDone()));
    EXPECT_FALSE(screen->name->isFirstResponder());
    EXPECT_FALSE(driver->window().keyboard().isVisible());
    // Six moves were made but four are heard: previous on the first field and next on the last one
    // tell the delegate nothing.
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"next name", "next owner", "previous name", "done"}));
}

TEST_F(KeyboardBarTest, TheSqlButtonSwapsTheKeyboardForThePadAndBack) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        start(device);
        ASSERT_TRUE(driver->tapView(screen->script.get()));
        EXPECT_EQ(keyboardContent(), "UIKeyboardLayout");
        // The pad is not made until the SQL button is first pressed.
        EXPECT_FALSE(screen->bar->sqlKeyboardView());
        ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
        EXPECT_EQ(keyboardContent(), "SqlKeyboardView");
        EXPECT_TRUE(screen->script->isFirstResponder());
        SqlKeyboardViewPtr pad = screen->bar->sqlKeyboardView();
        ASSERT_TRUE(pad);
        // 200 for the pad plus 44 for the bar gives 244, on both devices.
        EXPECT_EQ(driver->window().keyboard().frame().size.height, 244) << "the pad and the bar above it";
        driver->snap(std::string("keyboard-bar-sql-") + device + ".png");
        ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
        EXPECT_EQ(keyboardContent(), "UIKeyboardLayout");
        // With no input view of its own the text view gets the ordinary keyboard back.
        EXPECT_EQ(screen->script->inputView(), nullptr);
        ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
        EXPECT_EQ(screen->bar->sqlKeyboardView(), pad) << "made once, then kept";
        // The next start() replaces the screen, and TearDown clears only the last one, so each
        // pass has to clear its own.
        screen->bar->clearTextFields();
    }
}

TEST_F(KeyboardBarTest, AKeywordGoesInAtTheCaretWithOneBlankAndTheSelectionFollows) {
    start();
    struct Case {
        const char* what;
        std::string text;
        NSRange selection;
        std::string expected;
        NSRange after;
    };
    // "é" is one unit, the emoji two.
    const std::vector<Case> cases = {
        {"caret after wide characters", "é😀xyz", {3, 0}, "é😀SELECT xyz", {10, 0}},
        {"caret before a blank", "a b", {1, 0}, "aSELECT  b", {8, 0}},
        {"empty text", "", {0, 0}, "SELECT ", {7, 0}},
        {"a selection moves along", "x abc y", {2, 3}, "x SELECT abc y", {9, 3}},
        {"a selection after an emoji", "😀abcd", {2, 3}, "😀SELECT abcd", {9, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editScript(c.text, c.selection);
        // "SELECT " is seven units, so the selection's start moves by seven and its length stays.
        // In "x abc y" the range {2, 3} becomes {9, 3}. The blank is added even where one already
        // follows, so "a b" ends up with two.
        screen->bar->clickedSql("SELECT");
        EXPECT_EQ(screen->script->text(), c.expected);
        EXPECT_EQ(screen->script->selectedRange(), c.after);
        // Both cases with a selection have "abc" selected. Reading it back by UTF-16 range would
        // expose an offset that counted the emoji as one unit.
        if (c.selection.length) { EXPECT_EQ(substringWithUTF16Range(screen->script->text(), c.after), "abc"); }
    }
}

// Where the keyword pad shows its keys: on a notched phone none lies under the notch or in the
// home indicator's strip, upright or sideways, opened so or turned with the pad up, at either
// end of the pad's scroll; every keyword can still be reached.
TEST_F(KeyboardBarTest, ThePadsKeysStandInTheSafeArea) {
    struct Case {
        const char* device;
        const char* openedIn;  // nullptr: as the device starts
        const char* turn;      // with the pad up; nullptr: none
    };
    const Case cases[] = {
        {"iphone-notch", nullptr, nullptr},
        {"iphone-notch", "rotate landscape", nullptr},
        {"iphone-notch", nullptr, "rotate landscape"},
        {"iphone-notch", "rotate landscape", "rotate portrait"},
        {"iphone", "rotate landscape", nullptr},
        {"iphone", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.openedIn ? std::string(", opened ") + c.openedIn : "") +
                     (c.turn ? std::string(", ") + c.turn : ""));
        start(c.device);
        // Turning before the tap makes the keyboard open in that orientation. The turn further
        // down happens with the pad already up, which tests that it lays itself out again.
        if (c.openedIn) {
            ASSERT_TRUE(driver->runScript(c.openedIn));
        }
        ASSERT_TRUE(driver->tapView(screen->script.get()));
        ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
        if (c.turn) {
            ASSERT_TRUE(driver->runScript(c.turn));
        }
        driver->settle();
        // Read after the turn has settled, because the safe area differs between upright and
        // sideways.
        const CGRect safe = driver->safeFrame();
        SqlKeyboardView& pad = *screen->bar->sqlKeyboardView();
        std::set<std::string> seen;
        for (bool atEnd : {false, true}) {
            // Where all keys fit, the two offsets may be equal and the second pass only repeats
            // the first.
            pad.setContentOffset(atEnd ? pad.maximumContentOffset() : pad.minimumContentOffset());
            driver->settle();
            // Converting to a null view gives window coordinates, so the pad, its keys and the
            // safe area can be compared.
            const CGRect shown = pad.convertRectToView(pad.bounds(), nullptr);
            for (const UICollectionViewCellPtr& cell : pad.visibleCells()) {
                auto* key = dynamic_cast<UIButton*>(cell->viewWithTag(SqlKeyboardView::keyTag));
                ASSERT_TRUE(key);
                // What shows of it: a key at the pad's edge is cut there.
                const CGRect at = CGRectIntersection(key->convertRectToView(key->bounds(), nullptr), shown);
                // A cell can count as visible while its key lies wholly outside the pad's bounds;
                // such a key shows nowhere and is not counted as seen.
                if (CGRectIsEmpty(at)) continue;
                seen.insert(key->currentTitle());
                // A rectangle lies inside another exactly when their intersection equals it, so
                // this fails if any shown part of a key leaves the safe area.
                EXPECT_TRUE(CGRectEqualToRect(CGRectIntersection(safe, at), at))
                    << key->currentTitle() << " at " << NSStringFromCGRect(at) << (atEnd ? " (scrolled to the end)" : "")
                    << ", the safe area " << NSStringFromCGRect(safe);
            }
        }
        // These are the first and last keywords, so finding both means the two ends of the pad
        // could be reached.
        EXPECT_TRUE(seen.contains("SELECT") && seen.contains("ROLLBACK"));
        if (std::string(c.device) == "iphone-notch" && c.openedIn && !c.turn) driver->snap("keyword-pad-notch-sideways.png");
        screen->bar->clearTextFields();
    }
}

TEST_F(KeyboardBarTest, APersonTypesAKeywordFromThePad) {
    start();
    ASSERT_TRUE(driver->tapView(screen->script.get()));
    ASSERT_TRUE(driver->type("x = 1"));
    // Typing leaves the caret after the text, so it is moved to the start. "WHERE " then pushes
    // the caret to 6.
    screen->script->setSelectedRange({0, 0});
    ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
    ASSERT_TRUE(driver->tap("WHERE"));
    EXPECT_EQ(screen->script->text(), "WHERE x = 1");
    EXPECT_EQ(screen->script->selectedRange(), (NSRange{6, 0}));
    EXPECT_TRUE(screen->script->isFirstResponder());
}

// The key the pad draws as "CONSTAINT" types the keyword a server takes, into a text view and
// into a text field alike; its neighbours type what they show.
TEST_F(KeyboardBarTest, TheConstraintKeyTypesConstraint) {
    start();
    ASSERT_TRUE(driver->tapView(screen->script.get()));
    ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
    ASSERT_TRUE(driver->tap("CONSTAINT"));
    ASSERT_TRUE(driver->tap("TRIGGER"));
    // The second keyword lands after the first one's blank, which shows that the caret moved along
    // with the insertion.
    EXPECT_EQ(screen->script->text(), "CONSTRAINT TRIGGER ");
    screen->name->setText("");
    ASSERT_TRUE(driver->tapView(screen->name.get()));
    // Without this the script would stay the active field, since the screen reports only the
    // script's editing to the bar.
    screen->bar->setActiveTextField(screen->name);
    ASSERT_TRUE(pressBarButton(screen->bar->buttonSQL()));
    ASSERT_TRUE(driver->tap("CONSTAINT"));
    // A text field gets the bare keyword; the trailing blank seen in the script belongs to text
    // views.
    EXPECT_EQ(screen->name->text(), "CONSTRAINT");
}

TEST_F(KeyboardBarTest, ATextFieldTakesTheKeywordInPlaceOfItsSelectionWithoutABlank) {
    start();
    screen->name->setText("abc");
    ASSERT_TRUE(driver->tapView(screen->name.get()));
    screen->bar->setActiveTextField(screen->name);
    // Set after the tap, which places the caret itself. The selected "b" is replaced, and the
    // caret ends at 1 + 5 = 6, just behind TABLE.
    screen->name->setSelectedRange({1, 1});
    screen->bar->clickedSql("TABLE");
    EXPECT_EQ(screen->name->text(), "aTABLEc");
    EXPECT_EQ(screen->name->selectedRange(), (NSRange{6, 0}));
}

TEST_F(KeyboardBarTest, OnlyTextFieldsAndTextViewsShowTheBar) {
    start();
    auto label = std::make_shared<UILabel>();
    // The label sits between the two fields so that skipping it must not stop the bar from
    // reaching the field behind it.
    screen->bar->setTextFields({screen->name, label, screen->script});
    screen->bar->reloadTextFields();
    EXPECT_EQ(screen->name->inputAccessoryView(), screen->bar);
    EXPECT_EQ(screen->script->inputAccessoryView(), screen->bar);
    screen->bar->clearTextFields();
    EXPECT_EQ(screen->name->inputAccessoryView(), nullptr);
    EXPECT_EQ(screen->script->inputAccessoryView(), nullptr);
    EXPECT_TRUE(screen->bar->textFields().empty());
    // A bar in the default variant has no SQL button; the titles come from its strings table.
    auto plain = KeyboardBar::init();
    // This bar was never added to a view or given fields, so these are the values init alone sets
    // up.
    EXPECT_EQ(plain->frame(), CGRectMake(0, 0, 320, 44));
    EXPECT_EQ(plain->toolbar()->tag(), KeyboardBar::defaultVariantTag);
    EXPECT_EQ(plain->buttonSQL(), nullptr);
    EXPECT_EQ(plain->segmentedPreviousNext()->titleForSegmentAtIndex(0), "Previous");
    EXPECT_EQ(plain->segmentedPreviousNext()->titleForSegmentAtIndex(1), "Next");
    EXPECT_EQ(plain->doneTitle(), "Done");
}

}  // namespace
