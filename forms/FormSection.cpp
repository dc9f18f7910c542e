/*
 * Keeps a section's list of rows and answers, from caches, where the visible ones are and how wide
 * their titles run. Changes made here to the list or to the section's hidden flag move on one
 * counter shared by all sections. Nothing is recomputed at that moment: a cache remembers the
 * count it was built under and is rebuilt at the next question if the count has moved. Fetching
 * and binding values go row by row over a copy of the list.
 */
#include "forms/FormSection.h"

#include <algorithm>
#include <typeinfo>

#include "forms/FormBindingEvaluator.h"
#include "forms/FormEntryElement.h"
#include "forms/FormRootElement.h"
#include "forms/NSMutableArray+ArrayExtensions.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace {

// Centre mode shows the picture at its own size instead of stretching it to the header's or
// footer's frame.
UIViewPtr imageViewNamed(const std::string& name) {
    auto view = std::make_shared<UIImageView>(UIImage::imageNamed(name));
    view->setContentMode(UIViewContentMode::Center);
    return view;
}

}  // namespace

// Built once, on the first call, on top of Object's table. The entries with a nullptr setter are
// read-only. Writing "hidden" goes through setHidden, so the visible indexes notice it.
const PropertyTable& FormSection::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormSection>(Object::classProperties())
            .property("key", &FormSection::key, &FormSection::setKey)
            .property("bind", &FormSection::bind, &FormSection::setBind)
            .property("rootElement", [](const FormSection& s) { return s.rootElement(); }, nullptr)
            .property("object", &FormSection::object, &FormSection::setObject)
            .property("headerImage", &FormSection::headerImage, &FormSection::setHeaderImage)
            .property("footerImage", &FormSection::footerImage, &FormSection::setFooterImage)
            .property("elementTemplate", &FormSection::elementTemplate, &FormSection::setElementTemplate)
            .property("canDeleteRows", &FormSection::canDeleteRows, &FormSection::setCanDeleteRows)
            .property("afterTemplateElements", &FormSection::afterTemplateElements, &FormSection::setAfterTemplateElements)
            .property("beforeTemplateElements", &FormSection::beforeTemplateElements, &FormSection::setBeforeTemplateElements)
            .property("hidden", &FormSection::isHidden, &FormSection::setHidden, {.getter = "isHidden"})
            .property("title", &FormSection::title, &FormSection::setTitle)
            .property("footer", &FormSection::footer, &FormSection::setFooter)
            .property("needsEditing", [](const FormSection& s) { return s.needsEditing(); }, nullptr)
            .property("visibleIndex", [](const FormSection& s) { return s.visibleIndex(); }, nullptr);
    return table;
}

// Replaces whatever header view was set before. The view is made from headerImage_ because `name`
// has already been moved from.
void FormSection::setHeaderImage(std::string name) {
    headerImage_ = std::move(name);
    headerView_ = imageViewNamed(headerImage_);
}

void FormSection::setFooterImage(std::string name) {
    footerImage_ = std::move(name);
    footerView_ = imageViewNamed(footerImage_);
}

// Only rows without a living parent section are adopted; a row that already belongs to a section
// keeps it. The shared pointer to this section is fetched at the first such row, so a section with
// none never needs it.
void FormSection::setRootElement(const FormRootElementPtr& root) {
    rootElement_ = root;
    std::shared_ptr<FormSection> self;
    for (const FormElementPtr& element : elements_) {
        if (element->parentSection_.lock()) continue;
        if (!self) self = std::static_pointer_cast<FormSection>(shared_from_this());
        element->setParentSection(self);
    }
}

void FormSection::addInitialElement(FormElementPtr element) {
    elements_.push_back(std::move(element));
    noteVisibilityChange();
}

// Setting the same value again returns early, as moving the counter would make every section
// rebuild its indexes.
void FormSection::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    noteVisibilityChange();
}

// ----- The rows -----

void FormSection::setElements(std::vector<FormElementPtr> elements) {
    elements_ = std::move(elements);
    noteVisibilityChange();
}

// Goes through the virtual insertElement, so a kind that overrides it sees appended rows too.
void FormSection::addElement(const FormElementPtr& element) { insertElement(element, elements_.size()); }

// The section must already be held by a shared_ptr, or shared_from_this throws; that is why
// constructors use addInitialElement. A null element is ignored. The index is clamped: 9 in a
// section of three rows becomes 3, the end.
void FormSection::insertElement(const FormElementPtr& element, std::size_t index) {
    if (!element) return;
    element->setParentSection(std::static_pointer_cast<FormSection>(shared_from_this()));
    elements_.insert(elements_.begin() + std::ptrdiff_t(std::min(index, elements_.size())), element);
    noteVisibilityChange();
}

void FormSection::removeAllElements() {
    if (elements_.empty()) return;
    elements_.clear();
    noteVisibilityChange();
}

bool FormSection::moveElement(std::size_t from, std::size_t to) {
    bool moved = moveObjectFromIndex(elements_, from, to);
    if (moved) noteVisibilityChange();
    return moved;
}

// Counts hidden rows as well, so the result is a place in elements_, not a table row.
std::size_t FormSection::indexOfElement(const FormElement* element) const {
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].get() == element) return i;
    return NSNotFound;
}

// With rows A, B (hidden) and C, visible_ becomes {0, 2}, so visible row 1 is elements_[2]. The
// counter starts at 1 and the cache at 0, so the first call does the work.
void FormSection::indexVisibleElements() const {
    const std::uint64_t generation = visibilityGeneration();
    if (visibleGeneration_ == generation) return;
    visible_.clear();
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (!elements_[i]->hidden_) visible_.push_back(i);
    visibleGeneration_ = generation;
}

// Writes each row's visible index into the row itself, which makes later lookups constant in time.
// With A, B (hidden) and C the rows get 0, 1 and 1: a hidden row gets the place it would take if
// shown.
void FormSection::indexElementPlaces() const {
    const std::uint64_t generation = visibilityGeneration();
    if (placesGeneration_ == generation) return;
    std::size_t before = 0;
    for (const FormElementPtr& element : elements_) {
        FormElement* e = element.get();
        // An element listed twice keeps the index of its first place.
        if (e->indexedBy_ != this || e->indexedGeneration_ != generation) {
            e->indexedBy_ = this;
            e->indexedGeneration_ = generation;
            e->indexedVisibleIndex_ = before;
        }
        if (!e->hidden_) ++before;
    }
    placesGeneration_ = generation;
}

// The lookups return a reference, so the null answer needs an object that outlives the call.
const FormElementPtr& FormSection::noElement() {
    static const FormElementPtr none;
    return none;
}

std::size_t FormSection::getVisibleIndexForElement(const FormElement* element) const {
    if (!element) return NSNotFound;
    indexElementPlaces();
    // Both tests are needed. A row taken out of the list may still name this section, but its
    // generation is older than the current one, so it falls through to the scan and ends as
    // NSNotFound.
    if (element->indexedBy_ == this && element->indexedGeneration_ == placesGeneration_) return element->indexedVisibleIndex_;
    // Not indexed here: not in this section's list (or indexed since by another section).
    std::size_t before = 0;
    for (const FormElementPtr& e : elements_) {
        if (e.get() == element) return before;
        if (!e->hidden_) ++before;
    }
    return NSNotFound;
}

std::size_t FormSection::visibleIndex() const {
    FormRootElementPtr root = rootElement();
    return root ? root->getVisibleIndexForSection(this) : NSNotFound;
}

// ----- Title widths -----

FormSection::TitleWidths FormSection::titleWidths(TitledRows rows, const UIFont& font, double limit) const {
    MeasuredTitles& cache = measured_[rows == TitledRows::Labels ? 0 : 1];
    const std::uint64_t rowsGeneration = visibilityGeneration(), titlesGeneration = FormElement::titleGeneration();
    if (cache.rowsGeneration != rowsGeneration || cache.titlesGeneration != titlesGeneration ||
        cache.fontName != font.fontName() || cache.fontSize != font.pointSize()) {
        cache = {rowsGeneration, titlesGeneration, font.fontName(), font.pointSize(), {}, {}};
        for (const FormElementPtr& element : elements_) {
            auto label = dynamic_cast<const FormLabelElement*>(element.get());
            // An entry that is also a label is measured for both kinds.
            if (!label || (rows == TitledRows::Entries && !dynamic_cast<const FormEntryElement*>(label))) continue;
            // The exact type is compared, so only a plain label is left out; rows of derived kinds
            // count even when they show no value.
            if (rows == TitledRows::Labels && typeid(*label) == typeid(FormLabelElement) && !label->showsValue()) continue;
            (label->image() ? cache.withImage : cache.withoutImage).push_back(font.sizeOfString(label->title()).width);
        }
        std::ranges::sort(cache.withoutImage);
        std::ranges::sort(cache.withImage);
    }
    // Finds the last width not above the limit, which needs ascending order. For 40, 80 and 120 a
    // limit of 100 gives 80, and a limit of 80 gives 80 too. When every width is past the limit
    // the answer is the same as for no rows: 0 without an image, -1 with one.
    auto widestWithin = [limit](const std::vector<double>& widths, double none) {
        auto past = std::ranges::upper_bound(widths, limit);
        return past == widths.begin() ? none : *std::prev(past);
    };
    return {widestWithin(cache.withoutImage, 0), widestWithin(cache.withImage, -1)};
}

// ----- Values -----

void FormSection::fetchValueIntoObject(Value& data) {
    // The copy shares ownership, so a row removed during the walk stays alive until the walk ends.
    for (const FormElementPtr& element : std::vector(elements_)) element->fetchValueIntoObject(data);
}

void FormSection::fetchValueUsingBindingsIntoObject(Value& data) {
    for (const FormElementPtr& element : std::vector(elements_)) element->fetchValueUsingBindingsIntoObject(data);
}

void FormSection::bindToObject(const Value& data) {
    // The word may stand anywhere in the bind string.
    if (!bind_.empty() && bind_.find("iterate") != std::string::npos) {
        removeAllElements();
    } else {
        // A copy: a binding may change the list it walks.
        for (const FormElementPtr& element : std::vector(elements_)) element->bindToObject(data);
    }
    // Runs last, so that rows generated from the data go into a list already cleared of the old
    // ones.
    FormBindingEvaluator().bindObject(*this, data);
}
