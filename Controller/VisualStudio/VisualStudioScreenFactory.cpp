/*
 * Turns a screen id of the Visual Studio module into a new screen record by looking it up in one
 * table. A row names, as texts, the data controller, the row views and the bridge method its
 * screen works with, so a class or method that gets a new name has to be changed here as well. The
 * list screens pass through list(), which adds the bridge service; the workspace's own row does
 * not, as it names no bridge method. Several lists share a data controller: the reference pickers,
 * the configurations and the errors use one, the three unit test lists another.
 */
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"

#include "Controller/Windows/ScreenTable.h"

namespace {

using Row = ScreenTable::Row;

// Every list of the workspace calls the one service of the machine's bridge.
Row list(Row row) {
    // Works on its own copy of the row and hands it back, so a row can be written in place and
    // wrapped: the explorer's row comes out with OpenSolution as its method and this service as
    // its target. A service text set in the row itself would be overwritten here.
    row.brigeType = "Dornvale.Bridge.VisualStudio.Service";
    return row;
}

const ScreenTable& table() {
    // Built on the first call and kept until the program ends; the language runs this
    // initialisation once even if two threads arrive together. Fields are given by name, so they
    // must follow the order in which Row declares them, and one left out keeps its default: the
    // configurations and the error list name no determinBridgeParameters. A further list needs a
    // row here, wrapped in list(), with an id that no other row uses.
    static const ScreenTable screens({
        // The workspace screen itself: its toolbar's home and save.
        {.id = "SCREEN_VISUALSTUDIO_HOME",
         .title = "Visual Studio",
         .dataController = "VisualStudioHomeDataController",
         .buttons = {12, 31}},
        list({.id = "SCREEN_VISUALSTUDIO_EXPLORER",
              .title = "Explorer",
              .titleField = "Name",
              .dataController = "VisualStudioExplorerDataController",
              .rowView = "VisualStudioExplorerRowViewController",
              .alternateRowView = "ListSelectColumnsRowViewController",
              .disclosure = true,
              .buttons = {4, 32, 2, 3, 27, 1, 35},
              .bridgeMethod = "OpenSolution",
              .determinBridgeParameters = "explorerParameters",
              .keyFields = {"Name"}}),
        list({.id = "SCREEN_VISUALSTUDIO_ADD_REFERENCE_SOLUTION",
              .title = "Add Reference",
              .dataController = "AddReferenceDataController",
              .rowView = "ListSelectRowViewController",
              .disclosure = true,
              .buttons = {4, 27},
              .bridgeMethod = "GetProjects",
              .determinBridgeParameters = "getReferenceParameters",
              .keyFields = {"Name"},
              .image = "workitems"}),
        list({.id = "SCREEN_VISUALSTUDIO_ADD_GAC",
              .title = "Add Reference",
              .dataController = "AddReferenceDataController",
              .rowView = "ListSelectColumnsRowViewController",
              .alternateRowView = "ListSelectRowViewController",
              .disclosure = true,
              .buttons = {4, 27, 35},
              .bridgeMethod = "GetGAC",
              .determinBridgeParameters = "getReferenceParameters",
              .keyFields = {"Name"},
              .image = "workitems"}),
        list({.id = "SCREEN_VISUALSTUDIO_BUILD_CONFIG",
              .title = "Configuration",
              .dataController = "AddReferenceDataController",
              .rowView = "ListSelectColumnsRowViewController",
              .disclosure = true,
              .buttons = {4, 27},
              .bridgeMethod = "GetConfig",
              .keyFields = {"Config"},
              .image = "workitems"}),
        list({.id = "SCREEN_VISUALSTUDIO_ERROR_LIST",
              .title = "Errors",
              .dataController = "AddReferenceDataController",
              .rowView = "ListSelectColumnsRowViewController",
              .disclosure = true,
              .buttons = {4, 27},
              .bridgeMethod = "GetErrorList",
              .keyFields = {"File"},
              .image = "alerts"}),
        list({.id = "SCREEN_VISUALSTUDIO_UNIT_TEST_ID",
              .title = "Test Classes",
              .dataController = "UnitTestDataController",
              .rowView = "ListSelectRowViewController",
              .alternateRowView = "ListSelectColumnsRowViewController",
              .disclosure = true,
              .buttons = {4, 27, 14, 35},
              .bridgeMethod = "GetUnitTests",
              .determinBridgeParameters = "unittestParameters",
              .keyFields = {"Name"},
              .image = "unittests",
              .childscreen = "SCREEN_VISUALSTUDIO_UNIT_TEST_METHODS_ID"}),
        // Its own child: the data controller opens methods only from the classes list.
        list({.id = "SCREEN_VISUALSTUDIO_UNIT_TEST_METHODS_ID",
              .title = "Test Methods",
              .dataController = "UnitTestDataController",
              .rowView = "ListSelectRowViewController",
              .alternateRowView = "ListSelectColumnsRowViewController",
              .buttons = {4, 27, 14, 35},
              .bridgeMethod = "GetUnitTestMethods",
              .determinBridgeParameters = "unittestParameters",
              .keyFields = {"Name"},
              .image = "unittests",
              .childscreen = "SCREEN_VISUALSTUDIO_UNIT_TEST_METHODS_ID"}),
        list({.id = "SCREEN_VISUALSTUDIO_RUN_UNIT_TEST_ID",
              .title = "Results",
              .dataController = "UnitTestDataController",
              .rowView = "ListSelectColumnsRowViewController",
              .buttons = {4, 27, 40, 13},
              .bridgeMethod = "RunUnitTest",
              .determinBridgeParameters = "unittestParameters",
              .keyFields = {"TestName"},
              .image = "unittests"}),
        list({.id = "SCREEN_VISUALSTUDIO_REFLECTOR_ID",
              .title = "Object Browser",
              .titleField = "Name",
              .dataController = "ReflectorDataController",
              .rowView = "ListSelectRowViewController",
              .disclosure = true,
              .buttons = {4, 27, 8, 35},
              .bridgeMethod = "GetReflectionChilds",
              .determinBridgeParameters = "reflectorParameters",
              .keyFields = {"Name"}}),
    });
    return screens;
}

}  // namespace

// The module registers this function with the screen registry, and the workspace calls it directly
// for its explorer, so both ways read the same rows. The template argument fixes the record's
// type, which spares the callers a cast.
std::shared_ptr<VisualStudioBridgeScreenData> VisualStudioScreenFactory::GetScreen(const std::string& screenId,
                                                                                   const ParentPtr& parent) {
    return table().makeScreen<VisualStudioBridgeScreenData>(screenId, parent);
}
