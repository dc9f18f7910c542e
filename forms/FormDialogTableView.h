#pragma once

// The table that shows a form, and the whole view of its form controller. It holds the form's
// root and two companions that answer the table's questions from the element tree (the data
// source and the delegate); every index path it hands them counts visible sections and rows.

#include <memory>

#include "forms/FormRootElement.h"
#include "platform/ui/UITableView.h"

class FormDialogController;
class FormDialogDataSource;
class FormDialogTableDelegate;
class FormDialogTableView;
using FormDialogTableViewPtr = std::shared_ptr<FormDialogTableView>;

class FormDialogTableView : public UITableView {
public:
    // initWithController: grouped when the controller's root is, holding its root; the data
    // source and the delegate are made and installed.
    static FormDialogTableViewPtr initWithController(const std::shared_ptr<FormDialogController>& controller);
    FormDialogTableView(CGRect frame, UITableViewStyle style) : UITableView(frame, style) {}

    std::string className() const override { return "FormDialogTableView"; }

    std::shared_ptr<FormDialogController> controller() const { return controller_.lock(); }
    const std::shared_ptr<FormDialogDataSource>& formDialogDataSource() const { return dataSource_; }
    const std::shared_ptr<FormDialogTableDelegate>& formDialogDelegate() const { return delegate_; }
    const FormRootElementPtr& root() const { return root_; }
    // Stores the root; a section that needs editing puts the table in editing mode (with
    // selection still allowed); then reloads.
    void setRoot(FormRootElementPtr root);
    bool deselectRowWhenViewAppears() const { return deselectRowWhenViewAppears_; }
    void setDeselectRowWhenViewAppears(bool deselect) { deselectRowWhenViewAppears_ = deselect; }

    // Applies the root's look, then reloads.
    void reloadData();
    void applyAppearanceForRoot(FormRootElement* root);
    // The cell on screen of a shown element; nullptr for a hidden one or a row off screen.
    UITableViewCellPtr cellForElement(const FormElement& element) const;
    // Section and row among all sections and rows, hidden ones counted; none when absent.
    std::optional<NSIndexPath> indexForElement(const FormElement& element) const;
    // Reloads the rows of the shown elements, without animation; hidden ones are skipped.
    void reloadCellForElements(const std::vector<FormElementPtr>& elements);
    // The form is back on screen: the selected row is redrawn and flashed, then deselected.
    void deselectRows();
    // The same insets for the content and the scroll indicators; at the bottom, at least the
    // home indicator's strip where the table reaches into it, so the form's end scrolls clear
    // (and, while the keys are up, the part they cover).
    void setContentInset(UIEdgeInsets insets);
    void layoutSubviews() override;

private:
    void applyInsets();

    // As last asked for, before the strip is added.
    UIEdgeInsets askedInsets_;
    std::weak_ptr<FormDialogController> controller_;
    std::shared_ptr<FormDialogDataSource> dataSource_;
    std::shared_ptr<FormDialogTableDelegate> delegate_;
    FormRootElementPtr root_;
    bool deselectRowWhenViewAppears_ = true;
};

// The form table a data source or delegate call names by its base class.
inline FormDialogTableView& formTable(UITableView& tableView) { return static_cast<FormDialogTableView&>(tableView); }
