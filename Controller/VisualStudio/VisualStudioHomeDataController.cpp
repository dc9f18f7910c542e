/*
 * Connects the workspace toolbar's two buttons to the workspace through a table of action names.
 * Both handlers reach the workspace through a weak pointer and do nothing once it has gone. Saving
 * takes a copy of the current page's text, sends it to the machine, and uses that same copy again
 * when a successful reply arrives.
 */
#include "Controller/VisualStudio/VisualStudioHomeDataController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/MessageHelper.h"

namespace {

constexpr const char* kService = "Dornvale.Bridge.VisualStudio.Service";

}  // namespace

const ActionTable& VisualStudioHomeDataController::classActions() {
    static const ActionTable table = ActionTable::declare<VisualStudioHomeDataController>(TableDataController::classActions())
                                         .action("homeTouched:", &VisualStudioHomeDataController::homeTouched)
                                         .action("saveTouched:", &VisualStudioHomeDataController::saveTouched);
    return table;
}

void VisualStudioHomeDataController::homeTouched(const Value&) {
    // One screen back, as Exit does; not the framework's way back to the first screen.
    if (auto tabs = workspace()) tabs->leaveWorkspace();
}

void VisualStudioHomeDataController::saveTouched(const Value&) {
    auto tabs = workspace();
    auto page = tabs ? tabs->currentSource() : nullptr;
    // One test covers a workspace that has gone and a current tab without a source page, since
    // both leave page null.
    if (!page || page->sourceFile() == EditedSource::decompiledPath) return;
    const std::string text = page->editedText();
    std::weak_ptr<EditedSource> weakPage = page;
    BridgeCaller::InvokeAppSingle(
        kService, "SaveFile", std::make_shared<Array>(Array{Value(page->sourceId()), Value(page->sourceFile()), Value(text)}),
        ReplyNeed::nothing(), host(),
        [weakPage, text](const BridgeResponsePtr& response) {
            if (!replySucceeded(response)) return;
            // Marks the text that was sent, so edits typed while the call was running are not
            // taken as saved.
            if (auto saved = weakPage.lock()) saved->markSaved(text);
            MessageHelper::ShowMessage(replySentence(response), false);
        },
        Value(0), false);
}
