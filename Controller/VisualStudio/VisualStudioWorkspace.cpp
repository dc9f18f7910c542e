/*
 * Reads the ids that commands need from the explorer level on top, and sends their calls so that
 * only usable replies reach the handler.
 */
#include "Controller/VisualStudio/VisualStudioWorkspace.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"

std::string VisualStudioWorkspace::containerId() const {
    auto level = currentExplorer();
    // The level keeps the row it was opened from together with that row's columns, and both are
    // needed to find "Id".
    return level ? columnText(level->openedFromRow(), "Id", level->openedFromColumns()) : std::string();
}

std::string VisualStudioWorkspace::selectedId() const {
    auto level = currentExplorer();
    return level ? level->getSelectedId().value_or("") : std::string();
}

void VisualStudioWorkspace::call(const std::string& method, Array parameters, ReplyNeed need,
                                 std::function<void(const BridgeResponsePtr&)> onSuccess,
                                 std::shared_ptr<BridgeCallerProtocol> delegate) {
    // A default argument cannot call bridgeDelegate(), so nullptr stands for it.
    if (!delegate) delegate = bridgeDelegate();
    BridgeCaller::InvokeAppSingle(
        service, method, std::make_shared<Array>(std::move(parameters)), std::move(need), delegate,
        [onSuccess = std::move(onSuccess)](const BridgeResponsePtr& response) {
            // An empty onSuccess is allowed.
            if (replySucceeded(response) && onSuccess) onSuccess(response);
        },
        Value(0), false);
}
