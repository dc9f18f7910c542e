#pragma once

// The data controller of the workspace's own record: its toolbar's Home, which leaves the
// workspace (asking first about edits not saved), and Save, which sends the current source
// tab's text back to the machine ("SaveFile" [item Id, path, text]). Decompiled code and the
// other kinds of tab are not saved. The workspace hands itself to this data controller when it
// makes it.

#include <memory>

#include "Controller/VisualStudio/WorkspaceTabs.h"
#include "screens/TableDataController.h"

class VisualStudioHomeDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "VisualStudioHomeDataController"; }

    // The workspace: this data controller's own view controller; nullptr once it has gone.
    // Not owned: the workspace owns this data controller.
    std::shared_ptr<WorkspaceTabs> workspace() const { return workspace_.lock(); }
    void setWorkspace(std::weak_ptr<WorkspaceTabs> workspace) { workspace_ = std::move(workspace); }

    // The workspace has no rows of its own.
    void loadData(const ParentPtr& parent) override {}
    void homeTouched(const Value& sender);
    void saveTouched(const Value& sender);

private:
    std::weak_ptr<WorkspaceTabs> workspace_;
};
