#pragma once

// A form: an ordered list of sections, a title and how the form is shown. Also the base of
// every row that can open a sub-form of its own (labels and entries among them): such a row
// opens its sections when tapped.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "forms/FormElement.h"

// How a sub-form opened from a row is shown (the builder's words in quotes).
enum FormPresentationMode : int {
    FormPresentationModeNormal = 0,               // "Normal": pushed, or presented with navigation
    FormPresentationModePopover = 1,              // "Popover"
    FormPresentationModeNavigationInPopover = 2,  // "NavigationInPopover"
    FormPresentationModeModalForm = 3,            // "ModalForm"
    FormPresentationModeModalFullScreen = 4,      // "ModalFullScreen"
    FormPresentationModeModalPage = 5,            // "ModalPage"
};

class FormRootElement : public FormElement {
public:
    FormRootElement() = default;

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }
    FormRootElementPtr selfRoot() { return std::static_pointer_cast<FormRootElement>(shared_from_this()); }

    // ----- Fields -----

    // None until the first addSection (a row without sections opens no sub-form).
    bool hasSections() const { return sections_.has_value(); }
    const std::vector<FormSectionPtr>& sections() const;
    // Stores the list as it is (std::nullopt: none): no back references are set.
    void setSections(std::optional<std::vector<FormSectionPtr>> sections);
    const std::string& title() const { return title_; }
    void setTitle(std::string title) {
        title_ = std::move(title);
        noteTitleChange();
    }
    bool grouped() const { return grouped_; }
    void setGrouped(bool grouped) { grouped_ = grouped; }
    // Class name of the controller that shows this root; empty for the form controller itself.
    const std::string& controllerName() const { return controllerName_; }
    void setControllerName(std::string name) { controllerName_ = std::move(name); }
    // Section description (builder format) of sections generated from a collection.
    const Dictionary& sectionTemplate() const { return sectionTemplate_; }
    void setSectionTemplate(Dictionary description) { sectionTemplate_ = std::move(description); }
    // Shown in one generated section when a collection gives no sections; empty: none.
    const std::string& emptyMessage() const { return emptyMessage_; }
    void setEmptyMessage(std::string message) { emptyMessage_ = std::move(message); }
    const ElementBlock& onValueChanged() const { return onValueChanged_; }
    void setOnValueChanged(ElementBlock block) { onValueChanged_ = std::move(block); }
    int presentationMode() const { return presentationMode_; }
    void setPresentationMode(int mode) { presentationMode_ = mode; }
    // Row scrolled to the top when the form comes on screen.
    const std::optional<NSIndexPath>& preselectedElementIndex() const { return preselectedElementIndex_; }
    void setPreselectedElementIndex(std::optional<NSIndexPath> indexPath) { preselectedElementIndex_ = std::move(indexPath); }
    // Focus the first entry that can take it when the form comes on screen.
    bool showKeyboardOnAppear() const { return showKeyboardOnAppear_; }
    void setShowKeyboardOnAppear(bool show) { showKeyboardOnAppear_ = show; }

    // ----- Sections -----

    // Makes the list when there is none, appends, and sets the section's rootElement.
    void addSection(const FormSectionPtr& section);
    void removeAllSections();
    // Raw access, hidden sections included; nullptr past the end.
    FormSectionPtr getSectionForIndex(std::size_t index) const;
    std::size_t numberOfSections() const { return sections_ ? sections_->size() : 0; }
    // The n-th section that is not hidden; nullptr when there are fewer. The reference is
    // the root's own: valid until its sections change (copy it to keep the section).
    const FormSectionPtr& getVisibleSectionForIndex(std::size_t n) const;
    std::size_t visibleNumberOfSections() const;
    // The number of non-hidden sections before it (by identity); NSNotFound when absent.
    std::size_t getVisibleIndexForSection(const FormSection* section) const;

    // ----- Lookups -----

    // The first of the root's own sections with that key; nullptr when none.
    FormSectionPtr sectionWithKey(const std::string& key) const;
    // Depth first through sections, elements and the sub-forms of rows, hidden ones too;
    // the first match wins.
    FormElementPtr elementWithKey(const std::string& key) const;
    FormElementPtr rootWithKey(const std::string& key) const { return elementWithKey(key); }
    // Focus search over the entry rows that can take focus, hidden sections included. After
    // nullptr: the first of the form. Before an element not in the form: nullptr.
    FormElementPtr findElementToFocusOnBefore(const FormElement* element) const;
    FormElementPtr findElementToFocusOnAfter(const FormElement* element) const;

    // ----- The element contract -----

    // The element's cell, selectable, showing the title.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The element's selection, then a root with sections opens them as a sub-form.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // Runs onValueChanged; entry kinds call it after every edit.
    void handleEditingChanged();
    void fetchValueIntoObject(Value& data) override;
    void fetchValueUsingBindingsIntoObject(Value& data) override;
    void bindToObject(const Value& data) override;

private:
    void indexVisibleSections() const;

    std::optional<std::vector<FormSectionPtr>> sections_;
    std::string title_;
    bool grouped_ = false;
    std::string controllerName_;
    Dictionary sectionTemplate_;
    std::string emptyMessage_;
    ElementBlock onValueChanged_;
    int presentationMode_ = FormPresentationModeNormal;
    std::optional<NSIndexPath> preselectedElementIndex_;
    bool showKeyboardOnAppear_ = false;

    // Where the visible sections are in sections_ (see FormSection's cache of rows).
    mutable std::vector<std::size_t> visible_;
    mutable std::uint64_t visibleGeneration_ = 0;
};
