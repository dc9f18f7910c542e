#include "Controller/VisualStudio/VisualStudioBuildCommands.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioChoiceLists.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "bridge/BridgeLookup.h"
#include "bridge/ReplyContent.h"
#include "foundation/DebugHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "screens/BaseViewController.h"
#include "webserver/listener/Listener.h"

namespace {

// What the Build tab says of a build the machine refused, or whose call failed: the words the
// alert told too; std::nullopt for a build the machine took.
std::optional<std::string> buildFailure(const BridgeResponsePtr& response) {
    if (response && response->error) return response->error->localizedDescription();
    const SingleResponsePtr reply = response ? response->singleResponse : nullptr;
    if (!reply) return LocalizedStrings::getLocalizedString("The server's reply is malformed and could not be read.");
    if (reply->Success) return std::nullopt;
    if (reply->Message && hasVisibleCharacter(*reply->Message)) return *reply->Message;
    return LocalizedStrings::getLocalizedString("The bridge could not complete the request and gave no reason.");
}

}  // namespace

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
        // The Build tab is in front before the machine answers, which may be only once the
        // build is over: what it posts meanwhile shows as it comes.
        showBuildTab();
        const std::string url = buildHandler_->getUrl();
        workspace_.hideExplorer();
        const std::uint64_t build = ++builds_;
        auto outcome = [weak, this, build](const BridgeResponsePtr& response) {
            if (!weak.lock()) return;
            if (std::optional<std::string> failure = buildFailure(response)) {
                // A later build's tab is not this one's to speak in.
                if (build == builds_) showBuildStatus(*failure);
                return;
            }
            MessageHelper::ShowMessage(replySentence(response), false);
        };
        BridgeLookup::InvokeAppSingle(VisualStudioWorkspace::service, "Build",
                                      std::make_shared<Array>(Array{Value(target), Value(url), Value(action)}),
                                      ReplyNeed::nothing(), workspace_.bridgeDelegate(), Value(0), outcome);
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
