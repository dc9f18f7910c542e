#pragma once

// What an element asks of the controller that shows its form. The form controller implements
// it; elements hold it without owning it.

#include <memory>

#include "platform/ui/NSIndexPath.h"

class Object;
class FormRootElement;
class FormDialogControllerProtocol;
class UITableView;
class UITableViewCell;
class UIViewController;

using FormDialogControllerWeak = std::weak_ptr<FormDialogControllerProtocol>;

class FormDialogControllerProtocol {
public:
    virtual ~FormDialogControllerProtocol() = default;

    // The object that answers the form's actions by name ("onSave:", see ActionTable.h) and
    // whose class name goes into the log line of an action it lacks; the controller itself.
    virtual Object& actionTarget() = 0;
    // The form's table is in editing mode: only button rows send their actions then.
    virtual bool isTableEditing() const = 0;
    // Shows a row that is a root of its own as a sub-form, as its presentation mode says.
    virtual void displayViewControllerForRoot(const std::shared_ptr<FormRootElement>& root) = 0;
    // The cell on screen at a visible index path; nullptr when that row is not on screen.
    virtual UITableViewCell* visibleCellAtIndexPath(const NSIndexPath& indexPath) = 0;

    // The form's table; nullptr before the controller's view is loaded.
    virtual UITableView* formTableView() { return nullptr; }
    // Shows another controller by a presentation mode (0 to 5; any other shows nothing).
    virtual void displayViewController(const std::shared_ptr<UIViewController>& controller, int presentationMode) {}
    // Leaves this form: closes the popover it is in, pops it, or dismisses it.
    virtual void popToPreviousRootElement() {}
    // The controller held weakly, for cells and elements that remember it; empty when the
    // controller is not held by a shared pointer.
    virtual FormDialogControllerWeak weakController() { return {}; }
};
