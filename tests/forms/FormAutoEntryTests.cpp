// The completing entry: what leaving the field takes, what Return and an untouched row keep,
// and how candidates are matched and cut outside plain ASCII.

#include <gtest/gtest.h>

#include "forms/FormAutoEntryElement.h"
#include "forms/FormAutoEntryTableViewCell.h"
#include "tests/forms/FormScreenTesting.h"

namespace {

class FormAutoEntryTest : public FormScreenTest {
protected:
    // A completing row over Alpha and Alps, and a plain entry to move the focus to.
    void showPair(std::optional<std::string> text = std::nullopt) {
        completing = std::make_shared<FormAutoEntryElement>("Server", std::move(text), std::nullopt);
        completing->setAutoCompleteValues(Array{Value("Alpha"), Value("Alps")});
        completing->setOnValueChanged([this](FormElement&) { ++changes; });
        other = std::make_shared<FormEntryElement>("Port", std::optional<std::string>(), std::nullopt);
        show(rootOf({sectionOf({completing, other})}));
    }
    FormAutoEntryTableViewCell& completingCell() {
        return *std::dynamic_pointer_cast<FormAutoEntryTableViewCell>(cellOf(*completing));
    }
    void leave() {
        ASSERT_TRUE(cellOf(*other)->becomeFirstResponder());
        driver->settle();
    }

    FormAutoEntryElementPtr completing;
    FormEntryElementPtr other;
    int changes = 0;
};

TEST_F(FormAutoEntryTest, LeavingTheFieldTakesTheFirstMatchingCandidateInItsOwnCase) {
    struct Case {
        const char* typed;
        const char* taken;
    };
    for (const Case& c : {Case{"al", "Alpha"}, Case{"alps", "Alps"}, Case{"ALP", "Alpha"}, Case{"beta", "beta"}}) {
        SCOPED_TRACE(c.typed);
        showPair();
        ASSERT_TRUE(driver->tap("Server"));
        EXPECT_EQ(firstResponder(), completingCell().autoCompleteField());
        driver->type(c.typed);
        EXPECT_EQ(completing->textValue(), c.typed) << "the typed text until the field is left";
        if (std::string(c.typed) == "al") {
            EXPECT_EQ(completingCell().autoCompleteField()->getAutoCompleteText(), "alpha");
            driver->snap("forms-autoentry-completing-ipad.png");
        }
        leave();
        EXPECT_EQ(completing->textValue(), c.taken);
        EXPECT_EQ(completingCell().autoCompleteField()->text(), c.taken);
    }
}

TEST_F(FormAutoEntryTest, ReturnAndAnUntouchedRowKeepTheText) {
    showPair();
    ASSERT_TRUE(driver->tap("Server"));
    driver->type("al");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(completing->textValue(), "al");

    showPair("al");
    changes = 0;
    ASSERT_TRUE(driver->tap("Server"));
    EXPECT_EQ(firstResponder(), completingCell().autoCompleteField());
    leave();
    EXPECT_EQ(completing->textValue(), "al");
    EXPECT_EQ(changes, 0);

    // Typing, then clearing the field by hand, ends empty rather than with a candidate.
    ASSERT_TRUE(driver->tap("Server"));
    driver->type("p");
    for (int i = 0; i < 3; ++i) completingCell().autoCompleteField()->deleteBackward();  // "alp" gone
    leave();
    EXPECT_EQ(completing->textValue(), "");
}

TEST_F(FormAutoEntryTest, MatchingLowerCasesByUnicodeAndNeverSplitsACharacter) {
    struct Case {
        const char* typed;
        std::vector<const char*> candidates;
        std::optional<std::string> candidate, completion;
    };
    const Case cases[] = {
        {"al", {"Alpha", "Alps"}, "Alpha", "pha"},
        {"zz", {"Alpha"}, std::nullopt, std::nullopt},
        {"\xC3\xA4r", {"\xC3\x84RGER"}, "\xC3\x84RGER", "GER"},                           // är, ÄRGER
        {"\xCF\x83\xCE\xB9", {"\xCE\xA3\xCE\x99\xCE\x93\xCE\x9C\xCE\x91"}, "\xCE\xA3\xCE\x99\xCE\x93\xCE\x9C\xCE\x91", "\xCE\x93\xCE\x9C\xCE\x91"},  // σι, ΣΙΓΜΑ
        // "e" and a combining acute make one character: the completion starts after both.
        {"e", {"e\xCC\x81" "cole"}, "e\xCC\x81" "cole", "cole"},
        // A face outside the basic plane is two UTF-16 units; typing its first letter's
        // neighbour never cuts it in half.
        {"x", {"x\xF0\x9F\x98\x80y"}, "x\xF0\x9F\x98\x80y", "\xF0\x9F\x98\x80y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Array candidates;
        for (const char* candidate : c.candidates) candidates.push_back(Value(candidate));
        candidates.insert(candidates.begin(), Value(7));  // not a string: passed over
        std::optional<FormAutoEntryElement::Match> match = FormAutoEntryElement::matchPrefix(c.typed, candidates);
        ASSERT_EQ(match.has_value(), c.candidate.has_value());
        if (!match) continue;
        EXPECT_EQ(match->candidate, *c.candidate);
        EXPECT_EQ(match->completion, *c.completion);
    }
}

TEST_F(FormAutoEntryTest, TheElementCompletesForAFieldThatHasItAsDelegate) {
    auto element = std::make_shared<FormAutoEntryElement>();
    AutocompleteTextField field;
    field.setAutoCompletes(Array{Value("Alpha"), Value("Alps")});
    EXPECT_EQ(element->completionForPrefix(field, "alp"), "ha");
    EXPECT_EQ(element->lastAutoComplete(), "Alpha");
    EXPECT_EQ(element->completionForPrefix(field, "q"), "");
    EXPECT_EQ(element->lastAutoComplete(), "");
    EXPECT_EQ(element->completionForPrefix(field, ""), std::nullopt);
}

}  // namespace
