#pragma once

// A group of rows with a header and a footer. Owns its elements; its root does not own it
// back. Visible indexes count only the elements that are not hidden; they are worked out once
// per change of the form's visibility and then answered at once, so a table reload stays
// linear in the number of rows.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "forms/FormElement.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIFont.h"

class FormSection : public Object {
public:
    FormSection() = default;
    // initWithTitle:
    explicit FormSection(std::string title) : title_(std::move(title)) {}

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // ----- Fields -----

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& bind() const { return bind_; }
    void setBind(std::string bind) { bind_ = std::move(bind); }
    // Frame of the text field shared by the section's entry rows; zero until the cells work it out.
    CGRect entryPosition() const { return entryPosition_; }
    void setEntryPosition(CGRect rect) { entryPosition_ = rect; }
    FormRootElementPtr rootElement() const { return rootElement_.lock(); }
    // Also adopts rows put in before the section was shared (a kind's initial rows).
    void setRootElement(const FormRootElementPtr& root);
    // Custom header and footer; when nullptr the appearance builds them.
    const UIViewPtr& headerView() const { return headerView_; }
    void setHeaderView(UIViewPtr view) { headerView_ = std::move(view); }
    const UIViewPtr& footerView() const { return footerView_; }
    void setFooterView(UIViewPtr view) { footerView_ = std::move(view); }
    const Value& object() const { return object_; }
    void setObject(Value object) { object_ = std::move(object); }
    // Setting one also makes the header (footer) view an image view of that image, centred.
    const std::string& headerImage() const { return headerImage_; }
    void setHeaderImage(std::string name);
    const std::string& footerImage() const { return footerImage_; }
    void setFooterImage(std::string name);
    // Element description (builder format) of rows generated from a collection.
    const Dictionary& elementTemplate() const { return elementTemplate_; }
    void setElementTemplate(Dictionary description) { elementTemplate_ = std::move(description); }
    bool canDeleteRows() const { return canDeleteRows_; }
    void setCanDeleteRows(bool can) { canDeleteRows_ = can; }
    // Element descriptions of the fixed rows generated after and before the collection's.
    const Array& afterTemplateElements() const { return afterTemplateElements_; }
    void setAfterTemplateElements(Array descriptions) { afterTemplateElements_ = std::move(descriptions); }
    const Array& beforeTemplateElements() const { return beforeTemplateElements_; }
    void setBeforeTemplateElements(Array descriptions) { beforeTemplateElements_ = std::move(descriptions); }
    // A hidden section takes no table section.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& footer() const { return footer_; }
    void setFooter(std::string footer) { footer_ = std::move(footer); }

    // ----- The rows -----

    const std::vector<FormElementPtr>& elements() const { return elements_; }
    // Stores the list as it is: no back references are set.
    void setElements(std::vector<FormElementPtr> elements);
    // Sets the element's parentSection to this section and appends (inserts) it.
    void addElement(const FormElementPtr& element);
    // An index past the end appends. Kinds that number their rows renumber them here.
    virtual void insertElement(const FormElementPtr& element, std::size_t index);
    void removeAllElements();
    // Moves a row within the section (see moveObjectFromIndex); false, logged, when `from`
    // is past the end.
    bool moveElement(std::size_t from, std::size_t to);
    // Position by identity; NSNotFound when absent.
    std::size_t indexOfElement(const FormElement* element) const;

    // The n-th element that is not hidden; nullptr when there are fewer. The reference is
    // the section's own: valid until its rows change (copy it to keep the element).
    const FormElementPtr& getVisibleElementForIndex(std::size_t n) const {
        if (visibleGeneration_ != visibilityGeneration()) indexVisibleElements();
        return n < visible_.size() ? elements_[visible_[n]] : noElement();
    }
    std::size_t visibleNumberOfElements() const {
        if (visibleGeneration_ != visibilityGeneration()) indexVisibleElements();
        return visible_.size();
    }
    // The number of non-hidden elements before it (found by identity); NSNotFound when absent.
    std::size_t getVisibleIndexForElement(const FormElement* element) const;
    // The section's place among its root's visible sections; NSNotFound without a root.
    std::size_t visibleIndex() const;
    // A kind that answers true puts the form's table into editing mode.
    virtual bool needsEditing() const { return false; }

    // ----- Title widths -----

    // The widest one-line title in a font, no wider than `limit`, among the rows of a kind
    // (hidden rows included): over the rows without an image, and over those with one (-1: no
    // such row). A bare label without a value heads rows of its own and is not counted among
    // the labels. Measured once per change of the form's rows or titles, so every cell of a
    // long section can ask.
    struct TitleWidths {
        double withoutImage = 0;
        double withImage = -1;
    };
    enum class TitledRows { Labels, Entries };
    TitleWidths titleWidths(TitledRows rows, const UIFont& font,
                            double limit = std::numeric_limits<double>::infinity()) const;

    // ----- Values -----

    // Passes to every element, hidden ones included.
    virtual void fetchValueIntoObject(Value& data);
    virtual void fetchValueUsingBindingsIntoObject(Value& data);
    // "iterate" in the bind string: the rows are generated from the data, so the old ones go
    // first; otherwise each element is bound. Then the section's own bind string.
    virtual void bindToObject(const Value& data);

    // Any change of visibility or of a row or section list anywhere moves this on, which
    // tells every cached visible index to be worked out again.
    static std::uint64_t visibilityGeneration() { return generation_; }
    static void noteVisibilityChange() { ++generation_; }

protected:
    // For a kind's constructor, before the section is shared: the row gets its back reference
    // when the section joins a root.
    void addInitialElement(FormElementPtr element);

private:
    friend class FormRootElement;
    void indexVisibleElements() const;
    void indexElementPlaces() const;
    static const FormElementPtr& noElement();

    std::string key_;
    std::string bind_;
    CGRect entryPosition_;
    std::weak_ptr<FormRootElement> rootElement_;
    UIViewPtr headerView_;
    UIViewPtr footerView_;
    Value object_;
    std::string headerImage_;
    std::string footerImage_;
    Dictionary elementTemplate_;
    bool canDeleteRows_ = false;
    Array afterTemplateElements_;
    Array beforeTemplateElements_;
    bool hidden_ = false;
    std::string title_;
    std::string footer_;
    std::vector<FormElementPtr> elements_;

    // Where the visible rows are in elements_, as of generation visibleGeneration_ (0: never
    // worked out).
    mutable std::vector<std::size_t> visible_;
    mutable std::uint64_t visibleGeneration_ = 0;
    // The generation in which every row last learned its own visible index (worked out only
    // when one is asked, so a reload does not pay for it).
    mutable std::uint64_t placesGeneration_ = 0;
    // The root's cache of this section's visible index (see FormRootElement).
    mutable const FormRootElement* indexedBy_ = nullptr;
    mutable std::uint64_t indexedGeneration_ = 0;
    mutable std::size_t indexedVisibleIndex_ = 0;

    struct MeasuredTitles {
        std::uint64_t rowsGeneration = 0;
        std::uint64_t titlesGeneration = 0;
        std::string fontName;
        double fontSize = 0;
        // Ascending.
        std::vector<double> withoutImage;
        std::vector<double> withImage;
    };
    mutable MeasuredTitles measured_[2];

    static inline std::uint64_t generation_ = 1;
};
