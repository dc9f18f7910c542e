// The Build menu: building, rebuilding or cleaning the solution or a project on the machine
// while its bridge posts the output to this device's web server ("/buildstatus" of the
// Listener), shown in the read-only "Build" tab; and the solution's active configuration.

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "webserver/listener/Listener.h"

void VisualStudioViewController::build(bool wholeSolution, const std::string& action) {
    if (!solution_) return;
    std::string target;
    if (!wholeSolution)
        if (auto level = currentExplorer()) target = level->getSelectedId().value_or("");
    // Without an address of its own the device would send the bridge a URL it cannot post to,
    // and the build would show nothing.
    if (Listener::getIPAddress() == "error") {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(
                                       "This device has no IPv4 address the build output could be sent to; the build was not started."),
                                   true);
        return;
    }
    try {
        // Runs on the web server's queue: the text goes to the main queue, to whichever Build
        // tab the workspace has then.
        std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
        buildHandler_ = Listener::singleton().addRequestHandler("/buildstatus", [weak](const std::string& text) {
            DispatchQueue::main()->async([weak, text] {
                if (auto self = weak.lock()) self->showBuildStatus(text);
            });
        });
        Listener::singleton().start();
        setupBuildView();
        if (auto open = findTab([this](const UIViewControllerPtr& page) { return page == buildViewController_; }))
            selectTab(*open);
        else
            addPage(buildViewController_, "Build");
        const std::string url = buildHandler_->getUrl();
        hideExplorer();
        call("Build", {Value(target), Value(url), Value(action)},
             [](const BridgeResponsePtr& response) { MessageHelper::ShowMessage(replySentence(response), false); });
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
    }
}

void VisualStudioViewController::setupBuildView() {
    if (!buildViewController_) {
        buildViewController_ = std::make_shared<UIViewController>();
        buildStatus_ = std::make_shared<UITextView>();
        buildStatus_->setEditable(false);
        buildViewController_->setView(buildStatus_);
    }
    buildStatus_->setText("");
}

void VisualStudioViewController::showBuildStatus(const std::string& text) {
    if (buildStatus_) buildStatus_->setText(text);
}

// ----- Configuration -----

void VisualStudioViewController::showBuildConfig() {
    if (!solution_) return;
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    ListSelectViewControllerPtr list = makeList(
        {},
        [weak](const Value& row, std::int64_t) {
            if (auto self = weak.lock()) self->showBuildConfigHandler(row);
        },
        "labels", VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_BUILD_CONFIG", nullptr), "Configuration");
    presentList(list, CGSizeMake(500, 500));
}

void VisualStudioViewController::showBuildConfigHandler(const Value& row) {
    auto list = std::dynamic_pointer_cast<BaseViewController>(listOnScreen());
    const BaseDataControllerPtr data = list ? list->dataController() : nullptr;
    if (!data || !data->table()) return;
    activateBuildConfig(columnText(row, "Config", data->table()->Columns), columnText(row, "Platform", data->table()->Columns));
}

void VisualStudioViewController::activateBuildConfig(const std::string& config, const std::string& platform) {
    // The list stays up; the user closes it.
    call("ActivateConfig", {Value(config), Value(platform)},
         [](const BridgeResponsePtr& response) { MessageHelper::ShowMessage(replySentence(response), false); });
}
