/*
 * Makes the MySQL table designer reachable: its three classes by name, then its screen as a scene
 * with the segue that leads there.
 */
#include "Controller/MySql/MySqlDesignerClasses.h"

#include "Controller/MySql/MySqlTableAddEditDataController.h"
#include "Controller/MySql/MySqlTableColumnDetailViewController.h"
#include "Controller/MySql/MySqlTableViewController.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"

void registerMySqlDesignerClasses(UIStoryboard& storyboard) {
    registerClass(Class<Object>::of<MySqlTableAddEditDataController>("MySqlTableAddEditDataController"));
    registerClass(Class<Object>::of<MySqlTableColumnDetailViewController>("MySqlTableColumnDetailViewController"));
    registerClass(Class<Object>::of<MySqlTableViewController>("MySqlTableViewController"));
    storyboard.registerScene("MySqlTableViewController", [] { return std::make_shared<MySqlTableViewController>(); });
    // The segue finds its scene by this string, so it must equal the scene name registered above;
    // the segue's own id comes from the MySQL design.
    storyboard.registerSegue(TableDesign::mySql().segue, "MySqlTableViewController");
}
