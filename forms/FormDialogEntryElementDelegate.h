#pragma once

// An optional observer of an entry row's editing. Every method may be left out: the ones
// that answer give std::nullopt by default, which means "not implemented" (the field then
// decides as it would without a delegate).

#include <cstddef>
#include <optional>
#include <string>

class FormEntryElement;
class UITableViewCell;

class FormDialogEntryElementDelegate {
public:
    virtual ~FormDialogEntryElementDelegate() = default;

    virtual void FormEntryDidBeginEditingElement(FormEntryElement& element, UITableViewCell& cell) {}
    // After each change, once the text is in the element.
    virtual void FormEntryEditingChangedForElement(FormEntryElement& element, UITableViewCell& cell) {}
    // Before a change that the length limit allows; the range is in UTF-16 code units.
    virtual std::optional<bool> FormEntryShouldChangeCharactersInRange(std::size_t location16, std::size_t length16,
                                                                       const std::string& string,
                                                                       FormEntryElement& element, UITableViewCell& cell) {
        return std::nullopt;
    }
    // Once the text is in the element.
    virtual void FormEntryDidEndEditingElement(FormEntryElement& element, UITableViewCell& cell) {}
    // The return key, after the focus moved.
    virtual std::optional<bool> FormEntryShouldReturnForElement(FormEntryElement& element, UITableViewCell& cell) {
        return std::nullopt;
    }
    // The keyboard bar's Done.
    virtual void FormEntryMustReturnForElement(FormEntryElement& element, UITableViewCell& cell) {}
};
