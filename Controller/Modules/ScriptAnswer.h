#pragma once

// The bridge's answer to a script request (an object's script, a designed table's CREATE or
// ALTER): its first row is the text, which opens in Query Studio's first tab through the
// asking screen's data controller. Main queue only.

#include "bridge/BridgeResponse.h"

class TableDataController;

class ScriptAnswer {
public:
    ScriptAnswer() = delete;

    // A refusal was shown by the bridge client: nothing happens. A success without a text is
    // told to the user; otherwise the text becomes the data controller's extra data and its
    // screen follows "QUERY_STUDIO". True when the studio was opened.
    static bool openInQueryStudio(TableDataController& data, const BridgeResponsePtr& reply);
};
