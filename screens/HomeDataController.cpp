/*
 * Writes a fixed list of screens into its screen's childScreens on each load, before the inherited
 * load runs. Without a host or a screen that step is skipped and the inherited load still runs.
 */
#include "screens/HomeDataController.h"

#include "platform/ui/UIViewController.h"
#include "screens/ScreenConstants.h"

const std::vector<std::string>& HomeDataController::productScreens() {
    static const std::vector<std::string> screens = {
        SCREEN_MYSQL_SERVER, SCREEN_SQLSERVER,     SCREEN_ORACLE_SERVER, SCREEN_POSTGRESQL_SERVER,  SCREEN_DB2_SERVER,
        SCREEN_ACCESS_SERVER, SCREEN_WINOWS_SERVER, SCREEN_TFS_SERVER,    SCREEN_VISUALSTUDIO_SERVER,
    };
    return screens;
}

void HomeDataController::loadData(const ParentPtr& parent) {
    if (auto controller = host(); controller && controller->screen())
        controller->screen()->childScreens = productScreens();
    MetroDataController::loadData(parent);
}
