/*
 * Passes the text of a script reply on to Query Studio by way of the asking screen.
 */
#include "Controller/Modules/ScriptAnswer.h"

#include "bridge/ReplyContent.h"
#include "platform/ui/UIViewController.h"
#include "screens/ScreenConstants.h"
#include "screens/TableDataController.h"

ReplyNeed ScriptAnswer::need() { return ReplyNeed::text("The bridge returned no result."); }

bool ScriptAnswer::openInQueryStudio(TableDataController& data, const BridgeResponsePtr& reply) {
    const std::optional<std::string> script = replyText(reply);
    if (!script) return false;
    data.setExtraData(Value(*script));
    auto controller = data.viewController();
    // The extra data is already set here, so without a screen the script stays on the data
    // controller although the answer is false.
    if (!controller) return false;
    controller->performSegueWithIdentifier(SEGUE_QUERY_STUDIO, Value(controller));
    return true;
}
