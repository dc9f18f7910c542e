#pragma once

// The Build menu: building, rebuilding or cleaning the solution or a project on the machine
// while its bridge posts the output to this device's web server ("/buildstatus" of the
// Listener), shown in the read-only "Build" tab, which comes forward as the build is asked for
// and says so in words when the machine refuses it or the call fails; and the solution's active
// configuration.
// The output arrives on the web server's queue and is moved to the main queue; everything
// else runs there.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"

class RequestHandler;
class VisualStudioChoiceLists;
class VisualStudioWorkspace;

class VisualStudioBuildCommands {
public:
    // Both belong to the screen that owns this object.
    VisualStudioBuildCommands(VisualStudioWorkspace& workspace, VisualStudioChoiceLists& lists)
        : workspace_(workspace), lists_(lists) {}

    // The whole solution, or the project selected in the explorer; nothing without a solution.
    void build(bool wholeSolution, const std::string& action);
    // The list of the solution's configurations; choosing one activates it.
    void showBuildConfig();
    void activateBuildConfig(const std::string& config, const std::string& platform);
    // The status handler's work, on the main queue: the posted text replaces the tab's.
    void showBuildStatus(const std::string& text);

    // The Build tab's page and text; nullptr before the first build.
    const UIViewControllerPtr& buildViewController() const { return buildViewController_; }
    const std::shared_ptr<UITextView>& buildStatus() const { return buildStatus_; }

private:
    // Starts the listener the machine posts to; a port that cannot be opened is told, with
    // where it is set, and answers false.
    bool startListener();
    void setupBuildView();
    // Selects the Build tab, added first when the workspace has none.
    void showBuildTab();
    void showBuildConfigHandler(const Value& row);

    VisualStudioWorkspace& workspace_;
    VisualStudioChoiceLists& lists_;
    UIViewControllerPtr buildViewController_;
    std::shared_ptr<UITextView> buildStatus_;
    std::shared_ptr<RequestHandler> buildHandler_;
    // Builds asked for so far: the last one's failure is told in the tab.
    std::uint64_t builds_ = 0;
};
