#pragma once

// The four module factories with their transcriptions (tests/fixtures/screens), and a
// record's fields as text: screenFields, with the parameter recipe written out in full
// ("column<-screen id", in order) since the order and the ancestor screens matter.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Controller/Access/AccessScreenFactory.h"
#include "Controller/TFS/TFSScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/Windows/WindowsScreenFactory.h"
#include "platform/foundation/Value.h"
#include "tests/screens/ScreenFields.h"

struct ModuleScreens {
    std::string application;
    std::string transcription;  // file in tests/fixtures/screens
    std::function<ScreenDataPtr(const std::string&, const ParentPtr&)> GetScreen;
    // Whether a record is of the module's own record class.
    std::function<bool(const ScreenData&)> isModuleRecord;

    // The module's records as transcribed, in file order.
    Array transcribed() const;
};

template <class Record>
bool isRecordOf(const ScreenData& screen) {
    return dynamic_cast<const Record*>(&screen) != nullptr;
}

inline const std::vector<ModuleScreens>& moduleScreens() {
    static const std::vector<ModuleScreens> modules = {
        {APP_WINDOWS, "windows-tfs-screens.json", &WindowsScreenFactory::GetScreen, &isRecordOf<WindowsBridgeScreenData>},
        {APP_TFS, "windows-tfs-screens.json", &TFSScreenFactory::GetScreen, &isRecordOf<TFSBridgeScreenData>},
        {APP_VISUALSTUDIO, "visualstudio-access-screens.json", &VisualStudioScreenFactory::GetScreen,
         &isRecordOf<VisualStudioBridgeScreenData>},
        {APP_ACCESS, "visualstudio-access-screens.json", &AccessScreenFactory::GetScreen, &isRecordOf<AccessBridgeScreenData>},
    };
    return modules;
}

inline const ModuleScreens& moduleScreens(const std::string& application) {
    for (const ModuleScreens& module : moduleScreens())
        if (module.application == application) return module;
    throw std::out_of_range(application);
}

// "column<-screen id" for each recipe entry, in order.
inline std::string describeRecipe(const OrderedDictionary& recipe) {
    std::vector<std::string> entries;
    for (const std::string& column : recipe.keyEnumerator()) entries.push_back(column + "<-" + recipe.objectForKey(column).stringValue());
    return join(entries);
}

inline std::map<std::string, std::string> recordFields(const ScreenData& screen) {
    std::map<std::string, std::string> fields = screenFields(screen);
    fields.erase("bridgeParameters");
    if (auto bridge = dynamic_cast<const BridgeScreenData*>(&screen); bridge && bridge->bridgeParameters.count())
        fields["bridgeParameters"] = describeRecipe(bridge->bridgeParameters);
    return fields;
}
