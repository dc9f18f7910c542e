#include "Controller/VisualStudio/VisualStudioHomeDataController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "bridge/BridgeCaller.h"
#include "foundation/MessageHelper.h"

const ActionTable& VisualStudioHomeDataController::classActions() {
    static const ActionTable table = ActionTable::declare<VisualStudioHomeDataController>(TableDataController::classActions())
                                         .action("homeTouched:", &VisualStudioHomeDataController::homeTouched)
                                         .action("saveTouched:", &VisualStudioHomeDataController::saveTouched);
    return table;
}

std::shared_ptr<VisualStudioViewController> VisualStudioHomeDataController::visualstudioViewContoller() const {
    return std::dynamic_pointer_cast<VisualStudioViewController>(viewController());
}

void VisualStudioHomeDataController::homeTouched(const Value&) {
    // One screen back, as Exit does; not the framework's way back to the first screen.
    if (auto workspace = visualstudioViewContoller()) workspace->solutionCommands().exit();
}

void VisualStudioHomeDataController::saveTouched(const Value&) {
    auto workspace = visualstudioViewContoller();
    auto page = workspace && workspace->multiTab()
                    ? std::dynamic_pointer_cast<SourceContentViewController>(workspace->multiTab()->currentPage())
                    : nullptr;
    if (!page || page->sourceFile() == SourceContentViewController::decompiledPath) return;
    const std::string text = page->source()->text();
    std::weak_ptr<SourceContentViewController> weakPage = page;
    BridgeCaller::InvokeAppSingle(
        VisualStudioViewController::service, "SaveFile",
        std::make_shared<Array>(Array{Value(page->sourceId()), Value(page->sourceFile()), Value(text)}), workspace,
        [weakPage, text](const BridgeResponsePtr& response) {
            if (!response || !response->singleResponse || !response->singleResponse->Success) return;
            if (auto saved = weakPage.lock()) saved->markSaved(text);
            MessageHelper::ShowMessage(replySentence(response), false);
        },
        Value(0), false);
}
