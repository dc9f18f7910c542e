#pragma once

// The base of every add and edit form: a form controller over a tree whose elements are bound
// to keys of the row it edits. The form class supplies the tree (createForm, or
// createFormWithTitle when the screen passes a title); the screen that opens the form (the
// caller) hands it the row; the Save button ("onSave:") collects the bound values into a
// dictionary and hands them to Save (synchronous: true closes the form) and then to the
// asynchronous Save with the form as sender (whoever finishes that save calls afterSave).
//
// The base themes the form, closes it after a save, rolls back the object store when the form
// leaves a stored record without its own successful save, and sizes the popover.
//
// Made on the main queue with the plain constructor, and lives there; createForm loads no
// view.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormDialogController.h"
#include "platform/foundation/ActionTable.h"
#include "screens/DetailForm.h"

class FormDecimalElement;
class FormEntryElement;
class QuickDetailViewController;
using QuickDetailViewControllerPtr = std::shared_ptr<QuickDetailViewController>;

class QuickDetailViewController : public FormDialogController, public DetailForm {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "QuickDetailViewController"; }
    QuickDetailViewControllerPtr detailSelf() { return std::static_pointer_cast<QuickDetailViewController>(self()); }

    // The generic server form of the modules that have no form of their own: name, server and
    // port, then the log-in, then Save.
    static FormRootElementPtr createServerFormWithTitle(const std::string& title, const std::string& controller);
    // The section every editable form ends with: the "Save" button, action "onSave:".
    static FormSectionPtr saveSection();
    // An entry bound to the key, without autocorrection.
    static std::shared_ptr<FormEntryElement> textEntry(const std::string& title, const std::string& bind);
    // The secure "Password" entry, bound to "textValue:password".
    static std::shared_ptr<FormEntryElement> passwordEntry();
    // The "Port" number entry, bound to "numberValue:port".
    static std::shared_ptr<FormDecimalElement> portEntry();

    // ----- The tree -----

    // The form's tree; nullptr in the base.
    virtual FormRootElementPtr createForm() { return nullptr; }
    // The tree under a title the caller chose; nullptr in the base.
    virtual FormRootElementPtr createFormWithTitle(const std::string& title) { return nullptr; }
    // DetailForm: the tree (with the title when given, else the form's own) as this form's
    // root. Raises when the form class makes none.
    void createForm(const std::optional<std::string>& title) override;

    // ----- Fields -----

    // The screen controller that opened the form; not owned.
    std::shared_ptr<BaseViewController> callingViewController() const;
    using BaseViewController::setCallingViewController;
    // The row the form edits: a stored record, the preferences, a filter or sort, a folder
    // entry, a dictionary. Nil when none was given.
    const Value& currentRow() const { return currentRow_; }
    void setCurrentRow(Value row) { currentRow_ = std::move(row); }

    // ----- Life cycle -----

    // A form makes no data controller or toolbar of its own.
    void initProperties() override;
    // createFields, the row bound in, EnableDisable(false), then the form's table themed.
    void loadView() override;
    // Hooks of the subclasses: building the elements that need the caller (its table, its
    // data controller), and enabling or disabling elements. Empty here.
    virtual void createFields() {}
    virtual void EnableDisable(bool enable) {}
    // A form on a stored record leaving without its own successful save takes the record's
    // unsaved changes back; one staying under a list pushed over it on a phone does not.
    void viewWillDisappear(bool animated) override;

    // ----- Saving -----

    // DetailForm: binds the row into the tree, reloads the table and keeps the row.
    void loadData(const Value& row) override;
    // The Save button: the bound values into a new dictionary, then Save (closing the form on
    // true), then the asynchronous Save.
    virtual void onSave(const Value& sender);
    // The synchronous save; std::nullopt: the form has none.
    virtual std::optional<bool> Save(const Value& values) { return std::nullopt; }
    // The asynchronous save; the one who finishes it calls afterSave. Nothing here.
    virtual void Save(const Value& values, const std::shared_ptr<DetailForm>& sender) {}
    void afterSave() override { afterSave(true); }
    // The caller is told to reload (or not) and the form closes, unless it takes the next row.
    void afterSave(bool refresh);
    // A form answering true stays open after a save with the data controller's next new row.
    virtual bool continueAdd() { return false; }
    // Whether this form saved its current row (reset when another row comes in).
    bool savedCurrentRow() const { return saved_; }

    // ----- Sizes and texts -----

    // 600 x 450 in the base.
    CGSize popupContentSize() const override { return {600, 450}; }
    // Rows of 50 points under 150 of chrome: at most 650 in portrait, 480 in landscape.
    static double calculateHeight(std::uint64_t rows);
    // The same with 900 and 675.
    static double calculateActualHeight(std::uint64_t rows);
    // "Add" or "Edit" as the caller's last toolbar button was add or edit; "" otherwise.
    std::string getAddEditPrefix() const;
    // Marks the caller for a reload when it next appears.
    void SetParentDirty();

protected:
    // The caller's data controller; nullptr when the caller is gone.
    BaseDataControllerPtr callerDataController() const;

private:
    // The form's look from the current theme (the root gets its own appearance, so other forms
    // keep theirs).
    void applyTheme();
    bool showsListOverItself() const;

    Value currentRow_;
    bool saved_ = false;
};
