#include "Controller/Modules/ScriptAnswer.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/ui/UIViewController.h"
#include "screens/ScreenConstants.h"
#include "screens/TableDataController.h"

bool ScriptAnswer::openInQueryStudio(TableDataController& data, const BridgeResponsePtr& reply) {
    SingleResponsePtr answer = reply ? reply->singleResponse : nullptr;
    if (!answer || !answer->Success) return false;
    // The text is read by place: an answer without it must not open an empty studio.
    if (answer->Rows.empty() || answer->Rows.front().isNone()) {
        MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString("The bridge returned no result."), false);
        return false;
    }
    data.setExtraData(answer->Rows.front());
    auto controller = data.viewController();
    if (!controller) return false;
    controller->performSegueWithIdentifier(SEGUE_QUERY_STUDIO, Value(controller));
    return true;
}
