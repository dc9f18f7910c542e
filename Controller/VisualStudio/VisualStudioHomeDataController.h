#pragma once

// The data controller of the workspace's own record: its toolbar's Home, which leaves the
// workspace (asking first about edits not saved), and Save, which sends the current source
// tab's text back to the machine ("SaveFile" [item Id, path, text]). Decompiled code and the
// other kinds of tab are not saved.

#include <memory>

#include "screens/TableDataController.h"

class VisualStudioViewController;

class VisualStudioHomeDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "VisualStudioHomeDataController"; }

    // The workspace: this data controller's own view controller.
    std::shared_ptr<VisualStudioViewController> visualstudioViewContoller() const;

    // The workspace has no rows of its own.
    void loadData(const ParentPtr& parent) override {}
    void homeTouched(const Value& sender);
    void saveTouched(const Value& sender);
};
