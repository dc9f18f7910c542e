#pragma once

// Fixtures of the form tests: a controller that records what its elements ask of it, and
// the log lines a call writes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/FormDialogControllerProtocol.h"
#include "forms/FormElement.h"
#include "platform/foundation/ActionTable.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/TemporaryDirectory.h"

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

// A bundle folder of its own for one test, in French: Strings/fr.json holds `translations`,
// and files() may add resources. The bundle and the locale come back afterwards.
class FrenchBundle {
public:
    explicit FrenchBundle(const std::string& translations) {
        savedResources_ = NSBundle::mainBundle().resourcePath();
        if (const char* all = std::getenv("LC_ALL")) savedLocale_ = all;
        std::filesystem::create_directories(folder_.path() / "Strings");
        write("Strings/fr.json", translations);
        NSBundle::mainBundle().setResourcePath(folder_.string());
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
    }
    ~FrenchBundle() {
        NSBundle::mainBundle().setResourcePath(savedResources_);
        if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
        else unsetenv("LC_ALL");
    }
    void write(const std::string& name, const std::string& content) {
        std::ofstream(folder_.path() / name, std::ios::binary) << content;
    }

private:
    TemporaryDirectory folder_;
    std::string savedResources_;
    std::optional<std::string> savedLocale_;
};
