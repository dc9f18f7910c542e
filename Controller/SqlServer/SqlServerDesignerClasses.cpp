/*
 * Registers the designer's three classes by name, then makes its screen reachable through the
 * storyboard, where every use of the scene builds a new controller.
 */
#include "Controller/SqlServer/SqlServerDesignerClasses.h"

#include "Controller/SqlServer/TableAddEditDataController.h"
#include "Controller/SqlServer/TableColumnDetailViewController.h"
#include "Controller/SqlServer/TableViewController.h"
#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"

void registerSqlServerDesignerClasses(UIStoryboard& storyboard) {
    registerClass(Class<Object>::of<TableAddEditDataController>("TableAddEditDataController"));
    registerClass(Class<Object>::of<TableColumnDetailViewController>("TableColumnDetailViewController"));
    registerClass(Class<Object>::of<TableViewController>("TableViewController"));
    storyboard.registerScene("TableViewController", [] { return std::make_shared<TableViewController>(); });
    // The destination must be the same identifier the scene was registered under above.
    storyboard.registerSegue(TableDesign::sqlServer().segue, "TableViewController");
}
