#pragma once

// A text entry that completes what is typed from a fixed list: the rest of the first
// candidate that starts with the typed text (whatever the case) shows after it in the
// completion colour, and leaving the field takes that candidate, in its own case. The
// Return key keeps what was typed.

#include <memory>
#include <optional>
#include <string>

#include "forms/FormEntryElement.h"
#include "platform/ui/UIColor.h"
#include "toolkit/AutocompleteTextField.h"

class FormAutoEntryElement : public FormEntryElement, public AutocompleteTextFieldDelegate {
public:
    // The entry defaults: sentences capitalised, every other trait off.
    FormAutoEntryElement() = default;
    // initWithTitle:value:placeholder:
    FormAutoEntryElement(std::string title, std::optional<std::string> text, std::optional<std::string> placeholder)
        : FormEntryElement(std::move(title), std::move(text), std::move(placeholder)) {}

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // The candidates, strings (anything else is passed over).
    const Array& autoCompleteValues() const { return autoCompleteValues_; }
    void setAutoCompleteValues(Array values) { autoCompleteValues_ = std::move(values); }
    // The candidate the element's own completion last matched; "" after none matched.
    const std::string& lastAutoComplete() const { return lastAutoComplete_; }
    void setLastAutoComplete(std::string candidate) { lastAutoComplete_ = std::move(candidate); }
    // The completion's colour; none: the field's own light grey.
    const std::optional<UIColor>& autoCompleteColor() const { return autoCompleteColor_; }
    void setAutoCompleteColor(std::optional<UIColor> color) { autoCompleteColor_ = std::move(color); }

    // The first candidate whose lower-cased text (by Unicode's rules) starts with the typed
    // text lower-cased, and what shows after the typed text: the candidate past the typed
    // text's length in UTF-16 units, moved on to the end of a character it would split.
    struct Match {
        std::string candidate;
        std::string completion;
    };
    static std::optional<Match> matchPrefix(const std::string& typed, const Array& candidates);

    // The completing cell ("FormAutoEntryElement").
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The entry's selection (the field takes the focus), only while enabled.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // For a completing field that has the element as delegate: completes from the field's
    // own list and remembers the candidate in lastAutoComplete. Nil for no typed text.
    std::optional<std::string> completionForPrefix(UITextField& field, const std::string& prefix) override;

private:
    Array autoCompleteValues_;
    std::string lastAutoComplete_;
    std::optional<UIColor> autoCompleteColor_;
};

using FormAutoEntryElementPtr = std::shared_ptr<FormAutoEntryElement>;
