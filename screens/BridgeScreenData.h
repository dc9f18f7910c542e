#pragma once

// The description of a screen whose rows come from a bridge call: the service (type and
// method), the recipe of its positional parameters and the hooks its data controller
// implements. Hooks are kept by name; the data controller declares them in its action table
// and is asked with respondsToSelector / performSelector.

#include <memory>
#include <string>
#include <vector>

#include "foundation/OrderedDictionary.h"
#include "screens/ScreenData.h"

class BridgeScreenData;
using BridgeScreenDataPtr = std::shared_ptr<BridgeScreenData>;

class BridgeScreenData : public ScreenData {
public:
    BridgeScreenData() = default;
    BridgeScreenData(const BridgeScreenData&) = default;
    BridgeScreenData(BridgeScreenData&&) = default;
    BridgeScreenData& operator=(BridgeScreenData&&) = default;
    // Writes only the fields that differ, as ScreenData's does.
    BridgeScreenData& operator=(const BridgeScreenData& other);

    // Assembly-qualified bridge service type.
    std::string brigeType;
    // The bridge method that answers the screen's tables; empty: no bridge call.
    std::string bridgeMethod;
    // Hook answering the positional parameters itself (no argument, answers an array); when
    // set, bridgeParameters is not used.
    std::string determinBridgeParameters;
    // The column of the parent screen's selected row that becomes this screen's title.
    std::string titleField;
    // The kind of object the screen lists ("TABLE", "VIEW", ...).
    std::string bridgeEntity;
    // Key columns of a row; the first is a row's text on tiles.
    std::vector<std::string> keyFields;
    // The parameter recipe: column name -> id of the ancestor screen whose selected row
    // supplies it, in order; the key "PLACEHOLDER_PARAM" is passed as that text.
    OrderedDictionary bridgeParameters;
    // Hook picking the child screen id of the row being opened (no argument, answers the id).
    std::string determineChildScreen;
    // Hook run by the start, stop, pause, restart and suspend buttons (the button).
    std::string toolbarMethod;
    // Read on the child's record: the opening screen's data controller runs this hook instead
    // of performing a segue.
    std::string selectMethod;
};
