#pragma once

// The bridge's answer to a script request (an object's script, a designed table's CREATE or
// ALTER): its first value is the text, which opens in Query Studio's first tab through the
// asking screen's data controller. Main queue only.

#include "bridge/BridgeResponse.h"
#include "bridge/ReplyNeed.h"

class TableDataController;

class ScriptAnswer {
public:
    ScriptAnswer() = delete;

    // What a script call needs of its reply: the text, else "The bridge returned no result.".
    static ReplyNeed need();

    // A refusal, or an answer without the text, was told by the bridge client: nothing
    // happens. Otherwise the text becomes the data controller's extra data and its screen
    // follows "QUERY_STUDIO". True when the studio was opened.
    static bool openInQueryStudio(TableDataController& data, const BridgeResponsePtr& reply);
};
