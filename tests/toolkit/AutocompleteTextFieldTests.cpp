#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/ui/UIDriver.h"
#include "toolkit/AutocompleteTextField.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Completes from a list as the form's auto-entry cell does: the first value that starts
// with the typed text, compared in lower case, gives the rest in its own letter case.
class Completer : public AutocompleteTextFieldDelegate {
public:
    std::vector<std::string> values{"Server01", "Sandbox", "localhost"};
    bool enabled = true;
    std::vector<std::string> asked;
    std::optional<std::string> completionForPrefix(UITextField&, const std::string& prefix) override {
        asked.push_back(prefix);
        if (!enabled) return std::nullopt;
        for (const auto& v : values)
            if (lower(v).rfind(lower(prefix), 0) == 0) return v.substr(prefix.size());
        return std::string();
    }
};

// An ordinary text-field delegate: it has no completions to give.
class PlainDelegate : public UITextFieldDelegate {};

class AutocompleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        field = std::make_shared<AutocompleteTextField>(CGRectMake(100, 100, 300, 30));
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        field->setFont(UIFont::systemFontOfSize(17));
        completer = std::make_shared<Completer>();
        field->setDelegate(completer);
        root->view()->addSubview(field);
    }

    UILabel& label() { return *field->autocompleteLabel(); }
    bool shown() { return !label().isHidden() && !label().text().empty() && label().frame().size.width > 0; }
    // Leftmost and rightmost columns where two renderings differ within the field's rows.
    std::pair<int, int> differing(const Bitmap& a, const Bitmap& b) {
        int first = -1, last = -1;
        for (int x = 100; x < 400; ++x)
            for (int y = 100; y < 130; ++y)
                if (!(a.pixel(x, y) == b.pixel(x, y))) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<AutocompleteTextField> field;
    std::shared_ptr<Completer> completer;
};

TEST_F(AutocompleteTest, TheCompletionSitsRightAfterTheTypedTextInTheValuesOwnCase) {
    completer->enabled = false;  // first the typed text alone
    driver.tapView(field.get());
    Bitmap empty = driver.render();
    driver.type("ser");
    EXPECT_EQ(label().text(), "");
    Bitmap typed = driver.render();
    field->resignFirstResponder();
    completer->enabled = true;
    driver.tapView(field.get());  // coming back asks again
    EXPECT_EQ(field->text(), "ser");
    EXPECT_EQ(label().text(), "ver01");
    EXPECT_TRUE(shown());
    EXPECT_EQ(field->getAutoCompleteText(), "server01");
    EXPECT_EQ(completer->asked, (std::vector<std::string>{"", "s", "se", "ser", "ser"}));

    // Where the label is: the text area's left edge plus the typed text's width, in the
    // field's font, and as tall as the text area.
    CGRect area = field->textRectForBounds(field->bounds());
    TextStyle style;
    style.font = field->font().description();
    double typedWidth = TextLayout::size("ser", style).width;
    EXPECT_NEAR(label().frame().origin.x, area.origin.x + typedWidth, 0.5);
    EXPECT_EQ(label().frame().origin.y, area.origin.y);
    EXPECT_EQ(label().frame().size.height, area.size.height);
    EXPECT_EQ(label().font(), field->font());
    EXPECT_EQ(label().textColor(), UIColor::lightGrayColor());

    // On screen the grey letters begin where the typed ones (and the caret) end.
    Bitmap completed = driver.render();
    driver.snap("autocomplete.png");
    auto [typedFrom, typedTo] = differing(empty, typed);
    ASSERT_GE(typedFrom, 0);
    auto [greyFrom, greyTo] = differing(typed, completed);
    ASSERT_GE(greyFrom, 0);
    EXPECT_GE(greyFrom, typedTo - 3);
    EXPECT_LE(greyFrom - typedTo, 4);
    EXPECT_GT(greyTo - greyFrom, 20);
    EXPECT_LE(greyTo, 100 + CGRectGetMaxX(area));
}

TEST_F(AutocompleteTest, AnEmptyOrMissingCompletionShowsNothingAndLeavesTheTextAlone) {
    driver.tapView(field.get());
    driver.type("xyz");
    EXPECT_EQ(label().text(), "");
    EXPECT_EQ(label().frame().size.width, 0);
    EXPECT_FALSE(shown());
    EXPECT_EQ(field->text(), "xyz");
    EXPECT_EQ(field->getAutoCompleteText(), "xyz");

    // A delegate without completions: a plain field.
    auto plain = std::make_shared<AutocompleteTextField>(CGRectMake(100, 200, 300, 30));
    plain->setDelegate(std::make_shared<PlainDelegate>());
    root->view()->addSubview(plain);
    driver.tapView(plain.get());
    driver.type("Serv");
    EXPECT_EQ(plain->text(), "Serv");
    EXPECT_FALSE(plain->autoCompleteString());
    EXPECT_EQ(plain->autocompleteLabel()->text(), "");
    EXPECT_EQ(plain->getAutoCompleteText(), "Serv");
}

TEST_F(AutocompleteTest, ALongCompletionIsClippedAtTheRightEdgeOfTheTextArea) {
    completer->values = {"a" + std::string(80, 'W')};
    driver.tapView(field.get());
    driver.type("A");
    CGRect area = field->textRectForBounds(field->bounds());
    // Measured with character wrapping, the label ends at the last whole letter that fits.
    EXPECT_LE(CGRectGetMaxX(label().frame()), CGRectGetMaxX(area));
    EXPECT_GT(CGRectGetMaxX(label().frame()), CGRectGetMaxX(area) - 20);
    EXPECT_EQ(label().text(), std::string(80, 'W'));  // the whole text: drawing cuts it
    EXPECT_EQ(label().numberOfLines(), 1);
    driver.snap("autocomplete-clipped.png");
}

TEST_F(AutocompleteTest, LeavingTheFieldHidesTheCompletionAndComingBackShowsItAgain) {
    auto other = std::make_shared<UITextField>(CGRectMake(100, 200, 300, 30));
    other->setPlaceholder("Other");
    root->view()->addSubview(other);
    driver.tapView(field.get());
    driver.type("loc");
    ASSERT_TRUE(shown());
    driver.tap("Other");
    EXPECT_TRUE(label().isHidden());
    EXPECT_EQ(field->text(), "loc");  // leaving does not accept the completion
    std::size_t asked = completer->asked.size();
    driver.tapView(field.get());
    EXPECT_EQ(completer->asked.size(), asked + 1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(label().text(), "alhost");
}

}  // namespace
