#include "screens/BridgeScreenData.h"

// Every field: one added to the class must be added here too, or a record handed out again
// would keep the value of an earlier one.
#if defined(__GLIBCXX__) && __SIZEOF_POINTER__ == 8
static_assert(sizeof(BridgeScreenData) == 672, "a field was added to BridgeScreenData: copy it in operator=");
#endif

BridgeScreenData& BridgeScreenData::operator=(const BridgeScreenData& other) {
    ScreenData::operator=(other);
    assignChanged(brigeType, other.brigeType);
    assignChanged(bridgeMethod, other.bridgeMethod);
    assignChanged(determinBridgeParameters, other.determinBridgeParameters);
    assignChanged(titleField, other.titleField);
    assignChanged(bridgeEntity, other.bridgeEntity);
    assignChanged(keyFields, other.keyFields);
    bridgeParameters = other.bridgeParameters;
    assignChanged(determineChildScreen, other.determineChildScreen);
    assignChanged(toolbarMethod, other.toolbarMethod);
    assignChanged(selectMethod, other.selectMethod);
    return *this;
}
