/*
 * Makes the Oracle table designer reachable: its three classes by name, then its screen as a scene
 * with the segue that leads there.
 */
#include "Controller/Oracle/OracleDesignerClasses.h"

#include "Controller/Oracle/OracleTableAddEditDataController.h"
#include "Controller/Oracle/OracleTableColumnDetailViewController.h"
#include "Controller/Oracle/OracleTableViewController.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"

void registerOracleDesignerClasses(UIStoryboard& storyboard) {
    registerClass(Class<Object>::of<OracleTableAddEditDataController>("OracleTableAddEditDataController"));
    registerClass(Class<Object>::of<OracleTableColumnDetailViewController>("OracleTableColumnDetailViewController"));
    registerClass(Class<Object>::of<OracleTableViewController>("OracleTableViewController"));
    storyboard.registerScene("OracleTableViewController", [] { return std::make_shared<OracleTableViewController>(); });
    // The segue finds its scene by this string, so it must equal the scene name registered above;
    // the segue's own id comes from the Oracle design.
    storyboard.registerSegue(TableDesign::oracle().segue, "OracleTableViewController");
}
