/*
 * Drives text entry from the outside: taps and keys go through a UIDriver to a window, and the
 * tests compare the resulting text, selection, delegate calls, keyboard notifications and rendered
 * pixels with worked-out values. The fixture puts an empty root controller on the screen, and a
 * test adds its fields to that root's view before it taps or types. Recorder delegates log what
 * they are asked and can refuse it, so a test sees both the range a key would change and what
 * became of the text. Keyboard movements are turned into short strings whose order is compared
 * too. Where looks matter, the picture is scanned column by column for ink and caret, after the
 * driver has settled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "tests/support/LongWords.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Logs each proposed change before answering, so a refused change is in the list as well as an
// accepted one.
class FieldRecorder : public UITextFieldDelegate {
public:
    std::vector<std::pair<NSRange, std::string>> changes;
    // Compared with the whole replacement string, not with parts of it; while unset, nothing is
    // refused.
    std::optional<std::string> refuse;
    bool allowClear = true;
    int clears = 0;
    bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& text) override {
        changes.emplace_back(range, text);
        return !refuse || text != *refuse;
    }
    bool textFieldShouldClear(UITextField&) override {
        // Counts the times the field asks, whatever the answer, so a refused clear adds one too.
        ++clears;
        return allowClear;
    }
};

// The driver's window is 1024 by 768 points here, which the keyboard frames expected below rely
// on. Each test gets a fresh fixture, but the notification center and the pasteboard are shared by
// the process.
class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
    }
    void TearDown() override {
        // The observers hold a pointer to this fixture while the center outlives it; left
        // registered, they would write into a destroyed object at the next keyboard notification.
        for (auto token : tokens) NSNotificationCenter::defaultCenter().removeObserver(token);
    }
    // The placeholder is also the handle for tapping: while the field is empty, driver.tap finds
    // it by that text. Once it has text, a test taps by the text instead, as with "localhost".
    std::shared_ptr<UITextField> field(CGRect frame, const std::string& placeholder) {
        auto f = std::make_shared<UITextField>(frame);
        f->setBorderStyle(UITextBorderStyle::RoundedRect);
        f->setPlaceholder(placeholder);
        root->view()->addSubview(f);
        return f;
    }
    // Keyboard notifications as "name frame duration".
    void watchKeyboard() {
        // Each call adds four more observers and never replaces earlier ones, so calling it twice
        // without removing the tokens would record each notification twice.
        for (const char* name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification,
                                 UIKeyboardDidHideNotification})
            tokens.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [this](const NSNotification& n) {
                CGRect end = CGRectFromString(n.userInfo.get(UIKeyboardFrameEndUserInfoKey).stringValue());
                // Cuts the ten characters of "UIKeyboard" from the name, so
                // UIKeyboardWillShowNotification is recorded as "WillShowNotification".
                keyboard.push_back(n.name.substr(10) + " " + NSStringFromCGRect(end) + " " +
                                   n.userInfo.get(UIKeyboardAnimationDurationUserInfoKey).stringValue());
            }));
    }
    // Members are constructed in this order and destroyed in reverse, so the clock is there before
    // the driver and outlives it.
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::vector<NSNotificationCenter::Token> tokens;
    std::vector<std::string> keyboard;
};

TEST_F(TextInputTest, TypedCharactersReachTheDelegateWithUTF16RangesAndARefusalLeavesTheTextAlone) {
    auto f = field(CGRectMake(100, 60, 300, 30), "Name");
    auto recorder = std::make_shared<FieldRecorder>();
    f->setDelegate(recorder);
    driver.tap("Name");
    driver.type("Grüße ✓");
    EXPECT_EQ(f->text(), "Grüße ✓");
    // Ranges count UTF-16 units, not bytes: "ü" and "ß" take two bytes each in UTF-8 but one unit,
    // so the location goes up by one with each key.
    std::vector<std::pair<NSRange, std::string>> expected = {
        {{0, 0}, "G"}, {{1, 0}, "r"}, {{2, 0}, "ü"}, {{3, 0}, "ß"}, {{4, 0}, "e"}, {{5, 0}, " "}, {{6, 0}, "✓"}};
    EXPECT_EQ(recorder->changes, expected);

    // A character outside the basic plane is two units, and backspace takes both.
    recorder->changes.clear();
    driver.type("😀");
    TouchInjector(driver.window()).backspace();
    // The seven units already there put the insertion at 7; the backspace is reported as an empty
    // replacement of {7, 2}, the emoji's surrogate pair.
    EXPECT_EQ(recorder->changes, (std::vector<std::pair<NSRange, std::string>>{{{7, 0}, "😀"}, {{7, 2}, ""}}));
    EXPECT_EQ(f->text(), "Grüße ✓");

    // A refused character changes nothing; the caret stays where it was.
    recorder->refuse = "!";
    driver.type("!");
    EXPECT_EQ(f->text(), "Grüße ✓");
    EXPECT_EQ(f->selectedRange(), (NSRange{7, 0}));
    // Typing replaces a selection.
    recorder->refuse.reset();
    // Selects "Grüße". Only the first key, "H", replaces those five units; it leaves the caret at
    // 1, so "a", "l", "l" and "o" are plain insertions at 1 to 4.
    f->setSelectedRange({0, 5});
    driver.type("Hallo");
    EXPECT_EQ(f->text(), "Hallo ✓");
    // The size is unsigned, so with fewer than five entries the subtraction below would wrap round
    // and index far outside the vector.
    ASSERT_GE(recorder->changes.size(), 5u);
    EXPECT_EQ(recorder->changes[recorder->changes.size() - 5], (std::pair<NSRange, std::string>{{0, 5}, "H"}));
    EXPECT_EQ(recorder->changes.back(), (std::pair<NSRange, std::string>{{4, 0}, "o"}));
}

TEST_F(TextInputTest, TheClearButtonEmptiesTheFieldWhenTheDelegateAgrees) {
    auto f = field(CGRectMake(100, 60, 300, 30), "Host");
    f->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    f->setText("localhost");
    auto recorder = std::make_shared<FieldRecorder>();
    f->setDelegate(recorder);
    int changed = 0;
    f->addTarget([&](UIControl&) { ++changed; }, UIControlEventEditingChanged);
    EXPECT_FALSE(f->isClearButtonShown());  // only while editing
    driver.tap("localhost");
    ASSERT_TRUE(f->isClearButtonShown());
    EXPECT_LT(f->textRectForBounds(f->bounds()).size.width, 300 - 14);  // the button's room
    // Converting to a null view gives window coordinates, which tapAt needs; the button's
    // rectangle starts out in the field's own.
    CGRect button = f->convertRectToView(f->clearButtonRectForBounds(f->bounds()), nullptr);
    recorder->allowClear = false;
    driver.tapAt(CGRectGetMidX(button), CGRectGetMidY(button));
    EXPECT_EQ(f->text(), "localhost");
    recorder->allowClear = true;
    driver.tapAt(CGRectGetMidX(button), CGRectGetMidY(button));
    EXPECT_EQ(f->text(), "");
    // Both taps asked the delegate, but only the agreed one emptied the field and sent the
    // editing-changed event, hence two here and one below.
    EXPECT_EQ(recorder->clears, 2);
    EXPECT_EQ(changed, 1);
}

// A secure field showing a stored secret as bullets: the first change after it becomes the
// first responder replaces the whole text, so the secret is never extended; a field only
// tapped keeps its text.
TEST_F(TextInputTest, TheFirstChangeToASecureFieldReplacesItsWholeText) {
    // Its 32 characters are what the range {0, 32} below stands for: the whole stored text.
    const std::string digest = "5ebe2294ecd0e0f08eab7690d2a6ee69";
    auto f = field(CGRectMake(100, 60, 300, 30), "Password");
    auto plain = field(CGRectMake(100, 100, 300, 30), "User");
    f->setSecureTextEntry(true);
    f->setText(digest);
    auto recorder = std::make_shared<FieldRecorder>();
    f->setDelegate(recorder);

    // Tapped and left: nothing changes.
    f->becomeFirstResponder();
    // Making the other field first responder ends editing in the secure one, so no explicit resign
    // is needed between the steps.
    plain->becomeFirstResponder();
    EXPECT_EQ(f->text(), digest);
    EXPECT_TRUE(recorder->changes.empty());

    // A refused first key leaves the secret, and the next key still replaces it whole.
    recorder->refuse = "s";
    f->becomeFirstResponder();
    driver.type("s");
    EXPECT_EQ(f->text(), digest);
    recorder->refuse.reset();
    driver.type("secret");
    EXPECT_EQ(f->text(), "secret");
    // Seven proposals: the refused "s", then the six letters of "secret".
    ASSERT_EQ(recorder->changes.size(), 7u);
    EXPECT_EQ(recorder->changes[0], (std::pair<NSRange, std::string>{{0, 32}, "s"}));
    // The refusal did not use up the whole-text replacement, so the second "s" is offered for {0,
    // 32} again. Once it is accepted, "e" is an ordinary insertion at {1, 0}.
    EXPECT_EQ(recorder->changes[1], (std::pair<NSRange, std::string>{{0, 32}, "s"}));
    EXPECT_EQ(recorder->changes[2], (std::pair<NSRange, std::string>{{1, 0}, "e"}));

    // Editing again: a backspace empties it, then typing goes on from there.
    plain->becomeFirstResponder();
    f->becomeFirstResponder();
    TouchInjector(driver.window()).backspace();
    EXPECT_EQ(f->text(), "");
    driver.type("ab");
    EXPECT_EQ(f->text(), "ab");

    // A paste replaces it too; a plain field keeps appending.
    plain->becomeFirstResponder();
    UIPasteboard::generalPasteboard().setString("pasted");
    f->becomeFirstResponder();
    f->paste();
    EXPECT_EQ(f->text(), "pasted");
    // The contrast: a field that is not secure keeps its text on the first key, and "1" lands
    // after "admin".
    plain->setText("admin");
    plain->becomeFirstResponder();
    driver.type("1");
    EXPECT_EQ(plain->text(), "admin1");
}

// What a field shows across its text box: the columns holding the text's ink and the caret's.
struct FieldLine {
    // Window x positions in ascending order, each at most once, so front() is the leftmost column
    // and back() the rightmost. A column with both ink and caret is in both lists.
    std::vector<int> ink, caret;
    // Both ends count: inked(left, left + 3) looks at four columns.
    bool inked(int from, int to) const {
        return std::any_of(ink.begin(), ink.end(), [&](int x) { return x >= from && x <= to; });
    }
};

// Renders the window and sorts the pixels of the field's text box by colour: near the tint is
// caret, dark is ink, and one such pixel is enough to mark its column. Call it after settling, and
// check that a list is not empty before using its front() or back().
FieldLine lineOf(UIDriver& driver, const UITextField& field) {
    const CGRect box = field.convertRectToView(field.textRectForBounds(field.bounds()), nullptr);
    const CGColor tint = field.tintColor().cgColor();
    // A channel may be up to 39 of 255 away from the tint, which leaves room for edges blended
    // with the background.
    auto near = [](std::uint8_t channel, double value) { return std::abs(int(channel) - int(value * 255)) < 40; };
    Bitmap picture = driver.render();
    FieldLine line;
    // Goes four columns past the box on either side, so a caret or text drawn slightly outside is
    // recorded and the edge checks can fail on it.
    for (int x = int(box.origin.x) - 4; x < int(CGRectGetMaxX(box)) + 4; ++x) {
        bool ink = false, caret = false;
        for (int y = int(box.origin.y); y < int(CGRectGetMaxY(box)); ++y) {
            RGBA8 p = picture.pixel(x, y);
            // The tint is tried first, so a caret pixel is not counted as ink even if the tint is
            // dark.
            if (near(p.r, tint.red) && near(p.g, tint.green) && near(p.b, tint.blue)) caret = true;
            else if (p.r < 110 && p.g < 110 && p.b < 110) ink = true;
        }
        if (ink) line.ink.push_back(x);
        if (caret) line.caret.push_back(x);
    }
    return line;
}

// A host name longer than its field stays on one line: while typing, the line scrolls so that
// its end and the caret are in view; the caret moved to the start brings the start back; once
// editing ends the field shows the name's start, cut at the right edge.
TEST_F(TextInputTest, ALongLineScrollsToKeepTheCaretInViewAndShowsItsStartWhenNotEdited) {
    auto f = field(CGRectMake(100, 60, 200, 30), "Server");
    const CGRect box = f->convertRectToView(f->textRectForBounds(f->bounds()), nullptr);
    // The right edge itself lies just outside the box, so one is taken off to get the last column
    // inside it.
    const int left = int(box.origin.x), right = int(CGRectGetMaxX(box)) - 1;
    driver.tap("Server");
    driver.type("build-bridge-server-01.engineering.example.com");
    driver.settle();
    FieldLine typing = lineOf(driver, *f);
    // Must stop the test here: front() and back() on an empty vector are undefined.
    ASSERT_FALSE(typing.caret.empty());
    EXPECT_GE(typing.caret.front(), right - 4) << "the caret at the right edge";
    EXPECT_LE(typing.caret.back(), right);
    EXPECT_TRUE(typing.inked(typing.caret.front() - 6, typing.caret.front() - 1)) << "the name's end just before the caret";
    // Ink at the left edge while the caret stands at the right one shows that the text fills the
    // box, rather than being a short line pushed to the right.
    EXPECT_TRUE(typing.inked(left, left + 3)) << "the line runs across the whole box";
    driver.snap("field-long-typing.png");

    f->setSelectedRange({0, 0});
    driver.settle();
    FieldLine start = lineOf(driver, *f);
    ASSERT_FALSE(start.caret.empty());
    EXPECT_LE(start.caret.front(), left + 1);
    EXPECT_TRUE(start.inked(left, left + 4));
    // With the start in view the name must still reach the right edge, as it is longer than the
    // box.
    EXPECT_TRUE(start.inked(right - 4, right));

    f->resignFirstResponder();
    driver.settle();
    FieldLine done = lineOf(driver, *f);
    EXPECT_TRUE(done.caret.empty());
    ASSERT_FALSE(done.ink.empty());
    EXPECT_LE(done.ink.front(), left + 2) << "the start shows";
    EXPECT_TRUE(done.inked(right - 4, right)) << "cut at the right edge, not wrapped";
    driver.snap("field-long-done.png");
}

// Two lines alike to a column: each column of ink or caret in one has one in the other at most
// a column away (widths are measured to whole points, so the same text may stand a fraction of a
// point elsewhere).
bool alike(const FieldLine& a, const FieldLine& b) {
    // Looks one way only: {10} is covered by {11, 20}, but 20 has nothing near it in {10}. That is
    // why the return below asks in both directions for ink and for caret. An empty list is covered
    // by anything, so callers must check for emptiness themselves.
    auto covered = [](const std::vector<int>& columns, const std::vector<int>& by) {
        return std::all_of(columns.begin(), columns.end(), [&](int x) {
            return std::any_of(by.begin(), by.end(), [x](int y) { return std::abs(x - y) <= 1; });
        });
    };
    return covered(a.ink, b.ink) && covered(b.ink, a.ink) && covered(a.caret, b.caret) && covered(b.caret, a.caret);
}

// A line of many thousand characters being edited shows about its caret what the same stretch
// of text alone shows: at its end, moved back a little, and near and at its start.
TEST_F(TextInputTest, ALongLineBeingEditedShowsAboutItsCaretWhatThatStretchAloneShows) {
    const std::string text = fiveLetterWords(20000);
    // The field's line while it edits the text with the caret at `at` (from the end when
    // negative), then moved by `moved`.
    auto shown = [&](const std::string& content, long at, long moved) {
        auto f = field(CGRectMake(100, 60, 200, 30), "Server");
        f->setText(content);
        // EXPECT rather than ASSERT throughout this lambda: a fatal assertion returns without a
        // value, which does not compile in a function that returns one.
        EXPECT_TRUE(f->becomeFirstResponder());
        // Minus one means after the last character: with 300 characters, 300 - 1 + 1 = 300. The
        // byte count serves as a UTF-16 position, which holds only for text of one-byte
        // characters.
        const long start = at < 0 ? long(content.size()) + at + 1 : at;
        f->setSelectedRange({std::size_t(start), 0});
        // Settling between the two selections lets the line take its place for the first caret, so
        // the second one tests moving from there and not a fresh layout.
        driver.settle();
        f->setSelectedRange({std::size_t(start + moved), 0});
        driver.settle();
        const FieldLine line = lineOf(driver, *f);
        EXPECT_FALSE(line.caret.empty());
        EXPECT_FALSE(line.ink.empty());
        f->resignFirstResponder();
        // Each call puts its field at the same frame, so the old one has to go before the next is
        // drawn.
        f->removeFromSuperview();
        return line;
    };
    const std::string end = text.substr(text.size() - 300), start = text.substr(0, 300);
    EXPECT_TRUE(alike(shown(text, -1, 0), shown(end, -1, 0))) << "at its end";
    EXPECT_TRUE(alike(shown(text, -1, -7), shown(end, -1, -7))) << "moved back a little from its end";
    // The long text's caret starts at its end and moves by 40 minus the length, which lands on 40.
    // It must then look like the short text whose caret was put at 40 directly, so a long jump
    // leaves nothing behind.
    EXPECT_TRUE(alike(shown(text, -1, 40 - long(text.size())), shown(start, 40, 0))) << "near its start";
    EXPECT_TRUE(alike(shown(text, 0, 0), shown(start, 0, 0))) << "at its start";
}

// The caret sits where the text is: at the end of a right-aligned or centred line too.
TEST_F(TextInputTest, TheCaretFollowsTheLinesAlignment) {
    struct Case {
        const char* what;
        NSTextAlignment alignment;
    };
    const Case cases[] = {{"left", NSTextAlignment::Left}, {"centred", NSTextAlignment::Center}, {"right", NSTextAlignment::Right}};
    auto f = field(CGRectMake(100, 60, 300, 30), "Port");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->setTextAlignment(c.alignment);
        f->setText("8080");
        ASSERT_TRUE(f->becomeFirstResponder());
        driver.settle();
        FieldLine line = lineOf(driver, *f);
        ASSERT_FALSE(line.caret.empty());
        ASSERT_FALSE(line.ink.empty());
        // The caret may overlap the last ink column by one or stand up to four columns after it.
        // Measuring from the ink and not from the box lets the same bounds serve all three
        // alignments.
        EXPECT_GE(line.caret.front(), line.ink.back() - 1);
        EXPECT_LE(line.caret.front(), line.ink.back() + 4);
        // The field is used again for the next alignment, so editing ends here and
        // becomeFirstResponder has real work to do each time.
        f->resignFirstResponder();
    }
}

TEST_F(TextInputTest, TheKeyboardComesUpAndGoesDownWithTheFirstResponderAndSaysWhere) {
    watchKeyboard();
    auto first = field(CGRectMake(100, 60, 300, 30), "First");
    auto second = field(CGRectMake(100, 100, 300, 30), "Second");
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 1024, 44));
    second->setInputAccessoryView(bar);
    driver.tap("First");
    EXPECT_TRUE(driver.window().keyboard().isVisible());
    // 768 - 352 = 416: the keyboard stands on the window's bottom edge.
    EXPECT_EQ(driver.window().keyboard().frame(), CGRectMake(0, 416, 1024, 352));  // the pad's landscape keyboard
    // Moving straight from one field to the other raises no hide notification. The bar adds its 44
    // points to the keys, 352 + 44 = 396, so a second pair of show notifications reports the top
    // at 768 - 396 = 372.
    driver.tap("Second");  // taller with the accessory bar
    EXPECT_EQ(bar->window(), &driver.window());
    second->resignFirstResponder();
    // The hide is finished only after settling; the keyboard's view is gone and the DidHide
    // notification has come by then.
    driver.settle();
    EXPECT_FALSE(driver.window().keyboard().isVisible());
    EXPECT_EQ(driver.window().keyboard().view(), nullptr);
    // The hide notifications carry the frame the keyboard ends at, just below the window at 768,
    // and it keeps the 396 points it had with the bar.
    EXPECT_EQ(keyboard, (std::vector<std::string>{"WillShowNotification {{0, 416}, {1024, 352}} 0.25",
                                                  "DidShowNotification {{0, 416}, {1024, 352}} 0.25",
                                                  "WillShowNotification {{0, 372}, {1024, 396}} 0.25",
                                                  "DidShowNotification {{0, 372}, {1024, 396}} 0.25",
                                                  "WillHideNotification {{0, 768}, {1024, 396}} 0.25",
                                                  "DidHideNotification {{0, 768}, {1024, 396}} 0.25"}));
    // What the keyboard covers cannot be tapped, as on the device.
    auto low = field(CGRectMake(100, 700, 300, 30), "Low");
    driver.tap("First");
    std::string why;
    EXPECT_FALSE(TouchInjector(driver.window()).tapView(low.get(), &why));
}

TEST_F(TextInputTest, APhoneKeyboardIsItsProfilesHeightAndAnInputViewTakesItsPlace) {
    // A driver of its own, because the fixture's has the pad's window; this one is 375 by 667
    // points.
    UIDriver phone("iphone");
    auto controller = std::make_shared<UIViewController>();
    phone.setRoot(controller);
    auto f = std::make_shared<UITextField>(CGRectMake(20, 80, 300, 30));
    controller->view()->addSubview(f);
    f->becomeFirstResponder();
    // Read without settling: frame() gives the final place as soon as the field is first
    // responder, not a point along the animation.
    EXPECT_EQ(phone.window().keyboard().frame(), CGRectMake(0, 667 - 216, 375, 216));
    f->resignFirstResponder();
    auto wheel = std::make_shared<UIView>(CGRectMake(0, 0, 375, 180));
    // Set while the field is not being edited, so the next becomeFirstResponder brings it up. Its
    // own height of 180 takes the place of the keys' 216, and the top moves from 451 to 487.
    f->setInputView(wheel);
    f->becomeFirstResponder();
    EXPECT_EQ(phone.window().keyboard().frame(), CGRectMake(0, 667 - 180, 375, 180));
    EXPECT_EQ(wheel->window(), &phone.window());
    phone.settle();
}

// A keyboard that is up when the device turns goes to the new bottom edge, as wide as the
// turned screen and as tall as its keys are in that orientation, its bar on top, and says so.
TEST_F(TextInputTest, AKeyboardThatIsUpFollowsTheDeviceWhenItTurns) {
    struct Turn {
        UIInterfaceOrientation to;
        // On the pad the keys are 264 points tall in portrait and 352 in landscape, giving 308 and
        // 396 with the bar; on the phone they are 216 and 162, giving 260 and 206.
        CGRect keyboard;  // with the 44-point bar
    };
    struct Case {
        const char* device;
        std::vector<Turn> turns;
    };
    const Case cases[] = {
        {"ipad", {{UIInterfaceOrientation::Portrait, CGRectMake(0, 1024 - 308, 768, 308)},
                  {UIInterfaceOrientation::LandscapeRight, CGRectMake(0, 768 - 396, 1024, 396)}}},
        {"iphone", {{UIInterfaceOrientation::LandscapeRight, CGRectMake(0, 375 - 206, 667, 206)},
                    {UIInterfaceOrientation::Portrait, CGRectMake(0, 667 - 260, 375, 260)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        UIDriver device(c.device);
        auto controller = std::make_shared<UIViewController>();
        device.setRoot(controller);
        auto f = std::make_shared<UITextField>(CGRectMake(20, 80, 300, 30));
        auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 100, 44));
        f->setInputAccessoryView(bar);
        controller->view()->addSubview(f);
        ASSERT_TRUE(f->becomeFirstResponder());
        device.settle();
        // Watching starts only once the keyboard is up, and what the previous device recorded is
        // dropped, so the list holds just what the turns cause.
        keyboard.clear();
        watchKeyboard();
        for (const Turn& turn : c.turns) {
            UIDevice::currentDevice().setOrientation(turn.to);
            device.settle();
            const UIKeyboard& keys = device.window().keyboard();
            ASSERT_TRUE(keys.view());
            EXPECT_EQ(keys.frame(), turn.keyboard);
            EXPECT_EQ(keys.view()->frame(), turn.keyboard) << "on screen where it says it is";
            // The bar was made 100 points wide; it has to be stretched to the keyboard's new width
            // at each turn.
            EXPECT_EQ(bar->frame().size.width, turn.keyboard.size.width);
            ASSERT_GE(keyboard.size(), 2u);
            // Only the last two entries are compared, because the list grows from turn to turn.
            EXPECT_EQ(keyboard[keyboard.size() - 2], "WillShowNotification " + NSStringFromCGRect(turn.keyboard) + " 0.25");
            EXPECT_EQ(keyboard.back(), "DidShowNotification " + NSStringFromCGRect(turn.keyboard) + " 0.25");
            device.snap(std::string("keyboard-turned-") + c.device + "-" + (UIInterfaceOrientationIsLandscape(turn.to) ? "landscape" : "portrait") + ".png");
        }
        f->resignFirstResponder();
        device.settle();
        // The next device calls watchKeyboard again. With these observers still in place each
        // notification would be recorded twice, and the last two entries would both be DidShow.
        for (auto token : tokens) NSNotificationCenter::defaultCenter().removeObserver(token);
        tokens.clear();
    }
}

TEST_F(TextInputTest, WithAHardwareKeyboardOnlyTheAccessoryOrAnInputViewComesUpAndTheFrameReachesBelowTheWindow) {
    // The setting is static and outlasts the test, so the destructor switches it off even when a
    // failed ASSERT returns early.
    struct Connected {
        Connected() { UIKeyboard::setHardwareKeyboard(true); }
        ~Connected() { UIKeyboard::setHardwareKeyboard(false); }
    } hardwareKeyboard;
    watchKeyboard();
    auto plain = field(CGRectMake(100, 60, 300, 30), "Plain");
    auto barred = field(CGRectMake(100, 100, 300, 30), "Barred");
    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 1024, 44));
    barred->setInputAccessoryView(bar);
    auto picked = field(CGRectMake(100, 140, 300, 30), "Picked");
    auto wheel = std::make_shared<UIView>(CGRectMake(0, 0, 1024, 216));
    picked->setInputView(wheel);
    auto low = field(CGRectMake(100, 700, 300, 30), "Low");

    driver.tap("Plain");
    EXPECT_TRUE(driver.window().keyboard().isVisible()) << "the notifications still come";
    // The frame keeps its full 352 points but starts at the window's bottom edge, 768, so code
    // that works out the overlap from it gets nothing.
    EXPECT_EQ(driver.window().keyboard().frame(), CGRectMake(0, 768, 1024, 352)) << "the keys lie below the window";
    std::string why;
    // The same place that a software keyboard covers can be tapped here.
    EXPECT_TRUE(TouchInjector(driver.window()).tapView(low.get(), &why)) << "nothing covers the bottom: " << why;
    driver.tap("Barred");
    // The frame is 44 + 352 = 396 points tall from 724: the bar fills the last 44 points of the
    // window and the keys run on below it.
    EXPECT_EQ(driver.window().keyboard().frame(), CGRectMake(0, 768 - 44, 1024, 396)) << "only the accessory bar shows";
    EXPECT_EQ(bar->window(), &driver.window());
    driver.tap("Picked");
    // An input view is no set of keys, so the hardware keyboard does not push it down: its 216
    // points end exactly at 768.
    EXPECT_EQ(driver.window().keyboard().frame(), CGRectMake(0, 768 - 216, 1024, 216)) << "an input view is on the screen";
    EXPECT_EQ(wheel->window(), &driver.window());
    picked->resignFirstResponder();
    driver.settle();
    ASSERT_GE(keyboard.size(), 2u);
    EXPECT_EQ(keyboard[0], "WillShowNotification {{0, 768}, {1024, 352}} 0.25");
    EXPECT_EQ(keyboard.back(), "DidHideNotification {{0, 768}, {1024, 216}} 0.25");
}

class ViewRecorder : public UITextViewDelegate {
public:
    std::vector<std::pair<NSRange, std::string>> changes;
    // Counts changes that took place, apart from the proposals in the list above.
    int changed = 0;
    bool shouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) override {
        changes.emplace_back(range, text);
        return true;
    }
    void textViewDidChange(UITextView&) override { ++changed; }
};

TEST_F(TextInputTest, ATextViewReplacesItsSelectionAndKeepsColourRangesAroundTheEdit) {
    auto view = std::make_shared<UITextView>(CGRectMake(100, 100, 400, 200));
    auto recorder = std::make_shared<ViewRecorder>();
    view->setDelegate(recorder);
    root->view()->addSubview(view);
    NSAttributedString text("red green");
    NSTextAttributes red;
    red.foregroundColor = UIColor::redColor();
    text.addAttributes(red, {0, 3});
    view->setAttributedText(text);
    ASSERT_TRUE(view->becomeFirstResponder());
    // The caret stands where the red range ends, and letters typed there take on the red before
    // them. Index 5 is the "s" of "dish" and red; index 8 is the "g" of "green", moved along by
    // four and still without a colour.
    view->setSelectedRange({3, 0});
    driver.type("dish");
    EXPECT_EQ(view->text(), "reddish green");
    EXPECT_EQ(view->attributedText().attributesAtIndex(5).foregroundColor, UIColor::redColor());
    EXPECT_FALSE(view->attributedText().attributesAtIndex(8).foregroundColor);
    view->setSelectedRange({8, 5});
    driver.type("blue");
    EXPECT_EQ(view->text(), "reddish blue");
    // The last four proposals are the letters of "blue", so the fourth from the end is the "b"
    // that replaced "green". The other three follow it, and the caret ends at 8 + 4 = 12.
    EXPECT_EQ(recorder->changes[recorder->changes.size() - 4], (std::pair<NSRange, std::string>{{8, 5}, "b"}));
    EXPECT_EQ(view->selectedRange(), (NSRange{12, 0}));
    // Four letters of "dish" and four of "blue"; replacing the selection with "b" counts as one
    // change, not as a deletion and an insertion.
    EXPECT_EQ(recorder->changed, 8);
    driver.type("\nline two");  // the return key is a line break here
    EXPECT_EQ(view->text(), "reddish blue\nline two");

    // A tap puts the caret where the finger is.
    CGRect caret = view->caretRectForPosition(3);
    // One point right of the caret's left edge and halfway down its line, so position 3 is the
    // nearest. The point is converted to window coordinates for tapAt.
    CGPoint at = view->convertPointToView({caret.origin.x + 1, CGRectGetMidY(caret)}, nullptr);
    driver.tapAt(at.x, at.y);
    EXPECT_EQ(view->selectedRange(), (NSRange{3, 0}));
    driver.snap("text-view.png");
}

TEST_F(TextInputTest, AReturnTypedOrPastedIntoATextViewIsTheTextsOwnLineBreak) {
    struct Case {
        const char* what;
        std::string text;  // the caret at its end
        std::string typed;
        std::string after;
    };
    // The text's existing break decides, whichever kind is typed; with no break to go by, "one"
    // gets a plain LF. In the mixed paste the CR LF must count as one break, or "c" and "d" would
    // be two lines apart.
    const Case cases[] = {
        {"CR LF text, return key", "one\r\ntwo", "\n", "one\r\ntwo\r\n"},
        {"CR LF text, a CR", "one\r\ntwo", "\r", "one\r\ntwo\r\n"},
        {"CR LF text, mixed paste", "one\r\n", "a\nb\rc\r\nd", "one\r\na\r\nb\r\nc\r\nd"},
        {"LF text", "one\ntwo", "\r\n", "one\ntwo\n"},
        {"one line", "one", "\r", "one\n"},
    };
    auto view = std::make_shared<UITextView>(CGRectMake(100, 100, 400, 200));
    root->view()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const Case& c : cases) {
        view->setText(c.text);
        // Relies on setText leaving the caret at the end of the text, since no selection is set
        // here.
        view->insertText(c.typed);
        EXPECT_EQ(view->text(), c.after) << c.what;
        // The caret counts the units actually inserted: one typed "\n" moves it by two when it
        // becomes CR LF.
        EXPECT_EQ(view->selectedRange(), (NSRange{utf16Length(c.after), 0})) << c.what;
    }
    // The backspace key takes a CR LF away whole: no lone CR is left behind.
    view->setText("one\r\n");
    driver.window().typeBackspace();
    EXPECT_EQ(view->text(), "one");
}

TEST_F(TextInputTest, CopyAndPasteGoThroughThePasteboardAndTheDelegate) {
    auto from = field(CGRectMake(100, 60, 300, 30), "From");
    auto to = field(CGRectMake(100, 100, 300, 30), "To");
    auto recorder = std::make_shared<FieldRecorder>();
    to->setDelegate(recorder);
    from->setText("server01\nignored");
    from->becomeFirstResponder();
    from->selectAll();
    from->copy();
    // Taken after the first copy, as the baseline for the secure field's copy further down.
    long count = UIPasteboard::generalPasteboard().changeCount();
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "server01\nignored");
    to->becomeFirstResponder();
    to->paste();
    EXPECT_EQ(to->text(), "server01");  // one line
    // The delegate is offered the text already cut at the line break, not the whole pasteboard
    // string.
    EXPECT_EQ(recorder->changes.back().second, "server01");
    from->setSecureTextEntry(true);
    from->becomeFirstResponder();
    from->selectAll();
    from->copy();  // a password is never copied
    // The count is compared because the string could not tell: the field still holds the text
    // copied before, so a second copy would leave the pasteboard reading the same.
    EXPECT_EQ(UIPasteboard::generalPasteboard().changeCount(), count);
    driver.settle();
}

class SearchRecorder : public UISearchBarDelegate {
public:
    // One list for all the calls, so their order across text, keys and buttons is checked along
    // with their content.
    std::vector<std::string> calls;
    void searchBarTextDidBeginEditing(UISearchBar&) override { calls.push_back("begin"); }
    void textDidChange(UISearchBar&, const std::string& text) override { calls.push_back("text " + text); }
    // Refuses the asterisk and logs nothing, so a refused key shows only by the lack of a "text"
    // entry.
    bool shouldChangeTextInRange(UISearchBar&, NSRange, const std::string& text) override { return text != "*"; }
    void searchBarSearchButtonClicked(UISearchBar&) override { calls.push_back("search"); }
    void searchBarCancelButtonClicked(UISearchBar&) override { calls.push_back("cancel"); }
    void searchBarBookmarkButtonClicked(UISearchBar&) override { calls.push_back("bookmark"); }
    void searchBarTextDidEndEditing(UISearchBar&) override { calls.push_back("end"); }
};

TEST_F(TextInputTest, TheSearchBarTellsItsDelegateOfTextKeysAndButtons) {
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 0, 600, 44));
    auto recorder = std::make_shared<SearchRecorder>();
    bar->setDelegate(recorder);
    bar->setPlaceholder("Search");
    bar->setShowsBookmarkButton(true);
    bar->setShowsCancelButton(true);
    root->view()->addSubview(bar);
    driver.tap("Bookmarks");
    driver.tap("Search");
    // The "*" is refused, so the delegate hears of "a" and then "ab", with no entry between.
    driver.type("a*b");
    EXPECT_EQ(bar->bookmarkButton(), nullptr);  // hidden while there is text
    driver.pressReturn();
    driver.tap("Cancel");
    // The cancel button only tells the delegate; editing goes on until this call, which is why
    // "end" comes after "cancel" and the text is still "ab".
    bar->resignFirstResponder();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"bookmark", "begin", "text a", "text ab", "search", "cancel", "end"}));
    EXPECT_EQ(bar->text(), "ab");
    bar->setText("");  // by code: no delegate call
    EXPECT_EQ(recorder->calls.size(), 7u);
    // Emptying the text brings the bookmark button back, even when it is done by code.
    EXPECT_TRUE(bar->bookmarkButton());
}

}  // namespace
