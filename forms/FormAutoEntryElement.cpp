/*
 * Completes what is typed into a form's text field from a list of candidates, ignoring case. The
 * field's text and its candidates go to matchPrefix, which compares lower-cased UTF-16 but cuts
 * the completion from the candidate as it was written. Lower-casing can change a text's length, so
 * the cut is moved to a character boundary.
 */
#include "forms/FormAutoEntryElement.h"

#include <unicode/ubrk.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "forms/FormAutoEntryTableViewCell.h"
#include "forms/FormDialogTableView.h"
#include "platform/foundation/UTF16.h"

namespace {

// Full lower-case mapping, the same in every locale ("İ" becomes "i" and a combining dot).
std::u16string lowered(const std::u16string& text) {
    // Eight spare units cover most growth: "İ" is one unit and becomes two.
    std::u16string out(text.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(out.data(), int32_t(out.size()), text.data(), int32_t(text.size()), "", &status);
    // ICU still reports the length it needs. Nine "İ" need 18 units but have 17, so the second
    // call gets exactly 18; the missing terminator is then only a warning, not a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(std::size_t(length), u'\0');
        status = U_ZERO_ERROR;
        length = u_strToLower(out.data(), int32_t(out.size()), text.data(), int32_t(text.size()), "", &status);
    }
    if (U_FAILURE(status)) return text;
    out.resize(std::size_t(length));
    return out;
}

// The offset itself when a character (as a reader sees one) starts there, else the end of
// the character it falls in.
std::size_t characterBoundaryFrom(const std::u16string& text, std::size_t offset) {
    // Typed text can be longer than the candidate it matches: "i" with a combining dot is two
    // units, "İ" one. The completion is then empty.
    if (offset >= text.size()) return text.size();
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* characters = ubrk_open(UBRK_CHARACTER, "", text.data(), int32_t(text.size()), &status);
    if (U_FAILURE(status)) {
        // At least never between the two halves of a surrogate pair.
        if (offset > 0 && U16_IS_LEAD(text[offset - 1]) && U16_IS_TRAIL(text[offset])) ++offset;
        return offset;
    }
    int32_t boundary = int32_t(offset);
    if (!ubrk_isBoundary(characters, boundary)) boundary = ubrk_following(characters, boundary);
    ubrk_close(characters);
    return boundary == UBRK_DONE ? text.size() : std::size_t(boundary);
}

}  // namespace

const PropertyTable& FormAutoEntryElement::classProperties() {
    using E = FormAutoEntryElement;
    static const PropertyTable table = PropertyTable::declare<E>(FormEntryElement::classProperties())
                                           .property("autoCompleteValues", &E::autoCompleteValues, &E::setAutoCompleteValues)
                                           .property("lastAutoComplete", &E::lastAutoComplete, &E::setLastAutoComplete);
    return table;
}

// The first match in list order wins. An empty typed text would match the first string, so
// completionForPrefix turns it away beforehand.
std::optional<FormAutoEntryElement::Match> FormAutoEntryElement::matchPrefix(const std::string& typed, const Array& candidates) {
    const std::u16string typed16 = utf16FromUTF8(typed);
    const std::u16string wanted = lowered(typed16);
    for (const Value& value : candidates) {
        if (!value.isString()) continue;
        const std::u16string candidate16 = utf16FromUTF8(value.asString());
        if (lowered(candidate16).starts_with(wanted)) {
            // Typed "Lo" against "london" cuts at 2 and leaves "ndon". Typed "İ" against "i",
            // combining dot, "stanbul" would cut at 1, before the dot; the boundary moves it to 2.
            const std::size_t cut = characterBoundaryFrom(candidate16, typed16.size());
            return Match{value.asString(), utf8FromUTF16(std::u16string_view(candidate16).substr(cut))};
        }
    }
    return std::nullopt;
}

UITableViewCellPtr FormAutoEntryElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    // The cast gives null both for an empty queue and for a cell of another class; either way a
    // new cell is made.
    auto cell = std::dynamic_pointer_cast<FormAutoEntryTableViewCell>(tableView.dequeueReusableCellWithIdentifier("FormAutoEntryElement"));
    if (!cell) cell = std::make_shared<FormAutoEntryTableViewCell>();
    cell->applyAppearanceForElement(*this);
    setController(controller.weakController());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->imageView()->setImage(image());
    cell->prepareForElement(*this, dynamic_cast<FormDialogTableView*>(&tableView));
    return cell;
}

void FormAutoEntryElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    if (isEnabled()) FormEntryElement::selected(controller, indexPath);
}

std::optional<std::string> FormAutoEntryElement::completionForPrefix(UITextField& field, const std::string& prefix) {
    // No value here, unlike the empty string returned when nothing matches; lastAutoComplete_ also
    // keeps its earlier text.
    if (prefix.empty()) return std::nullopt;
    // The candidates come from the field itself, so any other kind of field gets no match.
    auto* completing = dynamic_cast<AutocompleteTextField*>(&field);
    std::optional<Match> match = completing ? matchPrefix(prefix, completing->getAutoCompletes()) : std::nullopt;
    // Keeps the whole candidate, "london", while the caller receives only the rest, "ndon".
    lastAutoComplete_ = match ? match->candidate : std::string();
    return match ? match->completion : std::string();
}
