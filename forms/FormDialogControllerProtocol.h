#pragma once

// What an element asks of the controller that shows its form. The form controller implements
// it; elements hold it without owning it.

#include <memory>

#include "platform/ui/NSIndexPath.h"

class Object;
class FormRootElement;
class UITableViewCell;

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
};

using FormDialogControllerWeak = std::weak_ptr<FormDialogControllerProtocol>;
