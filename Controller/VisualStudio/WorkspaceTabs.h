#pragma once

// What the workspace's own data controller asks of the workspace: the source tab on show, and
// to leave it as Exit does. The workspace hands itself to its data controller as it makes it.
// Main queue only.

#include <memory>

#include "Controller/VisualStudio/EditedSource.h"

class WorkspaceTabs {
public:
    virtual ~WorkspaceTabs() = default;

    // The page of the current tab when it shows a source file; nullptr otherwise.
    virtual std::shared_ptr<EditedSource> currentSource() const = 0;
    // One screen back, asking first about edits not saved.
    virtual void leaveWorkspace() = 0;
};
