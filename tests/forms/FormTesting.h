#pragma once

// Fixtures of the form tests: a controller that records what its elements ask of it, and
// the log lines a call writes.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/FormDialogControllerProtocol.h"
#include "forms/FormElement.h"
#include "platform/foundation/ActionTable.h"

class RecordingController : public Object, public FormDialogControllerProtocol {
public:
    static const ActionTable& classActions() {
        static const ActionTable table = ActionTable::declare<RecordingController>(Object::classActions())
                                             .action("onSave:", &RecordingController::onSave)
                                             .action("onDefaults:", &RecordingController::onDefaults);
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    void onSave(const std::shared_ptr<FormElement>& sender) { sent.push_back("onSave: " + (sender ? sender->key() : "nil")); }
    void onDefaults(const std::shared_ptr<FormElement>& sender) { sent.push_back("onDefaults: " + (sender ? sender->key() : "nil")); }

    Object& actionTarget() override { return *this; }
    bool isTableEditing() const override { return editing; }
    void displayViewControllerForRoot(const std::shared_ptr<FormRootElement>& root) override { displayed.push_back(root); }
    UITableViewCell* visibleCellAtIndexPath(const NSIndexPath&) override { return nullptr; }

    bool editing = false;
    std::vector<std::string> sent;
    std::vector<std::shared_ptr<FormRootElement>> displayed;
};

// What `action` writes to the error stream.
inline std::string stderrOf(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
