/*
 * Holds a form's sections, works out which of them are visible, and passes lookups, binding and
 * fetching down to them. Visible positions are cached and checked against a generation number kept
 * by FormSection, so code that changes the list here must also call noteVisibilityChange. The list
 * is optional, and unset differs from empty: only a root whose list is set opens a form when
 * tapped.
 */
#include "forms/FormRootElement.h"

#include "forms/FormBindingEvaluator.h"
#include "forms/FormEntryElement.h"
#include "forms/FormSection.h"
#include "platform/ui/UITableViewCell.h"

namespace {

bool canFocus(const FormElement& element) {
    auto entry = dynamic_cast<const FormEntryElement*>(&element);
    return entry && entry->canTakeFocus();
}

}  // namespace

const PropertyTable& FormRootElement::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormRootElement>(FormElement::classProperties())
            .property("title", &FormRootElement::title, &FormRootElement::setTitle)
            .property("grouped", &FormRootElement::grouped, &FormRootElement::setGrouped)
            .property("controllerName", &FormRootElement::controllerName, &FormRootElement::setControllerName)
            .property("sectionTemplate", &FormRootElement::sectionTemplate, &FormRootElement::setSectionTemplate)
            .property("emptyMessage", &FormRootElement::emptyMessage, &FormRootElement::setEmptyMessage,
                      {.retention = PropertyRetention::Copy})
            .property("onValueChanged", &FormRootElement::onValueChanged, &FormRootElement::setOnValueChanged)
            .property("presentationMode", &FormRootElement::presentationMode, &FormRootElement::setPresentationMode)
            .property("showKeyboardOnAppear", &FormRootElement::showKeyboardOnAppear, &FormRootElement::setShowKeyboardOnAppear);
    return table;
}

const std::vector<FormSectionPtr>& FormRootElement::sections() const {
    static const std::vector<FormSectionPtr> none;
    return sections_ ? *sections_ : none;
}

// Unlike addSection, this does not set the sections' root element. Passing nullopt unsets the
// list, and a tap then opens nothing.
void FormRootElement::setSections(std::optional<std::vector<FormSectionPtr>> sections) {
    sections_ = std::move(sections);
    FormSection::noteVisibilityChange();
}

// A null section is ignored. The first real one also creates the list, which makes the root open a
// form when tapped.
void FormRootElement::addSection(const FormSectionPtr& section) {
    if (!section) return;
    if (!sections_) sections_.emplace();
    sections_->push_back(section);
    section->setRootElement(selfRoot());
    FormSection::noteVisibilityChange();
}

// The list is emptied but stays set, so a tap still opens the form, now without sections.
void FormRootElement::removeAllSections() {
    if (!sections_ || sections_->empty()) return;
    sections_->clear();
    FormSection::noteVisibilityChange();
}

FormSectionPtr FormRootElement::getSectionForIndex(std::size_t index) const {
    return index < numberOfSections() ? (*sections_)[index] : nullptr;
}

// Refreshes the cache that the visible lookups read. For sections A, B (hidden) and C, visible_
// becomes {0, 2}, and the positions noted on the sections are 0, 1 and 1: a hidden section gets
// the place it would take if shown.
void FormRootElement::indexVisibleSections() const {
    const std::uint64_t generation = FormSection::visibilityGeneration();
    // The generation is shared by all sections, so a change in another form also causes a refresh
    // here, while repeated lookups with no change cost one comparison.
    if (visibleGeneration_ == generation) return;
    visible_.clear();
    const std::vector<FormSectionPtr>& all = sections();
    for (std::size_t i = 0; i < all.size(); ++i) {
        FormSection* s = all[i].get();
        // A section listed twice keeps the position of its first entry, because the first visit
        // has already marked it for this root and generation.
        if (s->indexedBy_ != this || s->indexedGeneration_ != generation) {
            s->indexedBy_ = this;
            s->indexedGeneration_ = generation;
            s->indexedVisibleIndex_ = visible_.size();
        }
        if (!s->hidden_) visible_.push_back(i);
    }
    visibleGeneration_ = generation;
}

// The reference points into the section list and holds only until that list changes. An index past
// the visible sections gives an empty pointer.
const FormSectionPtr& FormRootElement::getVisibleSectionForIndex(std::size_t n) const {
    static const FormSectionPtr none;
    indexVisibleSections();
    return n < visible_.size() ? (*sections_)[visible_[n]] : none;
}

std::size_t FormRootElement::visibleNumberOfSections() const {
    indexVisibleSections();
    return visible_.size();
}

std::size_t FormRootElement::getVisibleIndexForSection(const FormSection* section) const {
    if (!section) return NSNotFound;
    indexVisibleSections();
    // The noted position counts only if this root wrote it in the current generation. A section
    // held by two roots bears the mark of whichever indexed it last; for the other root the walk
    // below counts the visible sections before it and gets the same answer.
    if (section->indexedBy_ == this && section->indexedGeneration_ == visibleGeneration_) return section->indexedVisibleIndex_;
    std::size_t before = 0;
    for (const FormSectionPtr& s : sections()) {
        if (s.get() == section) return before;
        if (!s->isHidden()) ++before;
    }
    return NSNotFound;
}

// ----- Lookups -----

FormSectionPtr FormRootElement::sectionWithKey(const std::string& key) const {
    for (const FormSectionPtr& section : sections())
        if (section->key() == key) return section;
    return nullptr;
}

// Searches depth first: an element is checked before the form inside it, and a match in that inner
// form wins over one in a later element. The first match is returned even if the key occurs again.
FormElementPtr FormRootElement::elementWithKey(const std::string& key) const {
    for (const FormSectionPtr& section : sections()) {
        for (const FormElementPtr& element : section->elements()) {
            if (element->key() == key) return element;
            if (auto root = std::dynamic_pointer_cast<FormRootElement>(element))
                if (FormElementPtr found = root->elementWithKey(key)) return found;
        }
    }
    return nullptr;
}

// Remembers the latest focusable element until it meets the given one. For field A, a label and
// field B, B gives A, and A gives nullptr. An element not directly in this form's sections gives
// nullptr as well, even when focusable ones were passed.
FormElementPtr FormRootElement::findElementToFocusOnBefore(const FormElement* element) const {
    FormElementPtr last;
    for (const FormSectionPtr& section : sections()) {
        for (const FormElementPtr& candidate : section->elements()) {
            if (candidate.get() == element) return last;
            if (canFocus(*candidate)) last = candidate;
        }
    }
    return nullptr;
}

FormElementPtr FormRootElement::findElementToFocusOnAfter(const FormElement* element) const {
    // With no element given, the search counts as already past it and returns the first focusable
    // one.
    bool passed = element == nullptr;
    for (const FormSectionPtr& section : sections()) {
        for (const FormElementPtr& candidate : section->elements()) {
            // Tested before the comparison below, so the given element itself is never the answer.
            if (passed && canFocus(*candidate)) return candidate;
            if (candidate.get() == element) passed = true;
        }
    }
    return nullptr;
}

// ----- The element contract -----

UITableViewCellPtr FormRootElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    UITableViewCellPtr cell = FormElement::getCellForTableView(tableView, controller);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    // An empty title leaves whatever text the base class put in the cell.
    if (!title_.empty()) cell->textLabel()->setText(title_);
    return cell;
}

void FormRootElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // Holds the root alive while the base handler runs, and is also the pointer handed to the
    // controller.
    auto keep = selfRoot();
    FormElement::selected(controller, indexPath);
    if (sections_) controller.displayViewControllerForRoot(keep);
}

void FormRootElement::handleEditingChanged() {
    if (onValueChanged_) onValueChanged_(*this);
}

void FormRootElement::fetchValueIntoObject(Value& data) {
    if (!sections_) return;
    // The copy holds its own reference to each section, so a fetch that changes the list can't
    // upset the loop or free the section in use.
    for (const FormSectionPtr& section : std::vector(*sections_)) section->fetchValueIntoObject(data);
}

// The root's own binding is fetched first, then those of its sections, which write into the same
// object.
void FormRootElement::fetchValueUsingBindingsIntoObject(Value& data) {
    FormElement::fetchValueUsingBindingsIntoObject(data);
    if (!sections_) return;
    for (const FormSectionPtr& section : std::vector(*sections_)) section->fetchValueUsingBindingsIntoObject(data);
}

void FormRootElement::bindToObject(const Value& data) {
    // A root whose binding contains "iterate" drops its sections instead of binding them, so none
    // from an earlier bind remain when the evaluator runs.
    if (!bind().empty() && bind().find("iterate") != std::string::npos) {
        removeAllSections();
    } else if (sections_) {
        // A copy: a binding may change the list it walks.
        for (const FormSectionPtr& section : std::vector(*sections_)) section->bindToObject(data);
    }
    // The root's own binding is evaluated after its sections have been bound. It runs even when
    // the root has no sections.
    FormBindingEvaluator().bindObject(*this, data);
}
