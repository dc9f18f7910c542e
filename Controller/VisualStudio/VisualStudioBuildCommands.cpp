#include "Controller/VisualStudio/VisualStudioBuildCommands.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioChoiceLists.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "bridge/ReplyContent.h"
#include "foundation/DebugHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "screens/BaseViewController.h"
#include "webserver/listener/Listener.h"

void VisualStudioBuildCommands::build(bool wholeSolution, const std::string& action) {
    if (!workspace_.solution()) return;
    const std::string target = wholeSolution ? std::string() : workspace_.selectedId();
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
        // tab the workspace has then. This object lives as long as its workspace.
        std::weak_ptr<VisualStudioWorkspace> weak = workspace_.weakWorkspace();
        buildHandler_ = Listener::singleton().addRequestHandler("/buildstatus", [weak, this](const std::string& text) {
            DispatchQueue::main()->asyncFor(weak, [this, text](VisualStudioWorkspace&) { showBuildStatus(text); });
        });
        if (!startListener()) return;
        setupBuildView();
        const std::string url = buildHandler_->getUrl();
        workspace_.hideExplorer();
        // The Build tab comes forward only once the machine took the build, so that a refused or
        // failed one adds none. What the machine posts meanwhile waits in the tab's text.
        workspace_.call("Build", {Value(target), Value(url), Value(action)}, ReplyNeed::nothing(), [weak, this](const BridgeResponsePtr& response) {
            if (!weak.lock()) return;
            showBuildTab();
            MessageHelper::ShowMessage(replySentence(response), false);
        });
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
    }
}

void VisualStudioBuildCommands::showBuildTab() {
    if (!workspace_.selectTab([this](const TabPagePtr& tab) { return tab->tabpageController() == buildViewController_; }))
        workspace_.addPage(buildViewController_, "Build");
}

bool VisualStudioBuildCommands::startListener() {
    Listener& listener = Listener::singleton();
    // A listener that is not running takes the port the settings hold now, so a port changed
    // there after a failure is the one tried next.
    const std::int32_t port = listener.isStarted() ? listener.listenerPort() : Listener::preferredPort();
    try {
        listener.start(port);
        return true;
    } catch (const NSException& exception) {
        // The system's reason alone ("Address already in use") says neither which port nor
        // where it is set; the debug log keeps the whole exception.
        DebugHelper::singleton().logException(exception, false);
        MessageHelper::ShowMessage(
            LocalizedStrings::getMessageWithFormat(
                "The build was not started: its output is received on port %@, the Incoming Port set in the Preferences, and "
                "that port could not be opened: %@. Choose another Incoming Port there and build again.",
                {Value(std::int64_t(port)), Value(exception.reason())}),
            true);
        return false;
    }
}

void VisualStudioBuildCommands::setupBuildView() {
    if (!buildViewController_) {
        buildViewController_ = std::make_shared<UIViewController>();
        buildStatus_ = std::make_shared<UITextView>();
        buildStatus_->setEditable(false);
        buildViewController_->setView(buildStatus_);
    }
    buildStatus_->setText("");
}

void VisualStudioBuildCommands::showBuildStatus(const std::string& text) {
    if (buildStatus_) buildStatus_->setText(text);
}

// ----- Configuration -----

void VisualStudioBuildCommands::showBuildConfig() {
    if (!workspace_.solution()) return;
    std::weak_ptr<VisualStudioWorkspace> weak = workspace_.weakWorkspace();
    ListSelectViewControllerPtr list = lists_.makeList(
        {},
        [weak, this](const Value& row, std::int64_t) {
            if (auto workspace = weak.lock()) showBuildConfigHandler(row);
        },
        "labels", VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_BUILD_CONFIG", nullptr), "Configuration");
    lists_.presentList(list, CGSizeMake(500, 500));
}

void VisualStudioBuildCommands::showBuildConfigHandler(const Value& row) {
    auto list = std::dynamic_pointer_cast<BaseViewController>(lists_.listOnScreen());
    const BaseDataControllerPtr data = list ? list->dataController() : nullptr;
    if (!data || !data->table()) return;
    activateBuildConfig(columnText(row, "Config", data->table()->Columns), columnText(row, "Platform", data->table()->Columns));
}

void VisualStudioBuildCommands::activateBuildConfig(const std::string& config, const std::string& platform) {
    // The list stays up; the user closes it.
    workspace_.call("ActivateConfig", {Value(config), Value(platform)}, ReplyNeed::nothing(),
                    [](const BridgeResponsePtr& response) { MessageHelper::ShowMessage(replySentence(response), false); });
}
