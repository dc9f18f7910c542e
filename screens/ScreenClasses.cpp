#include "screens/ScreenClasses.h"

#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/BridgeDataController.h"
#include "screens/FilterRowViewController.h"
#include "screens/HomeDataController.h"
#include "screens/ListSelectColumnsRowViewController.h"
#include "screens/ListSelectRowViewController.h"
#include "screens/ListSelectViewController.h"
#include "screens/ModelColumnsRowViewController.h"
#include "screens/ScreenConstants.h"
#include "screens/SortRowViewController.h"
#include "screens/TableDataController.h"

void registerScreenClasses() {
    registerClass(Class<Object>::of<TableDataController>("TableDataController"));
    registerClass(Class<Object>::of<BaseMetroDataController>("BaseMetroDataController"));
    registerClass(Class<Object>::of<MetroDataController>("MetroDataController"));
    registerClass(Class<Object>::of<HomeDataController>("HomeDataController"));
    registerClass(Class<Object>::of<ServerDataController>("ServerDataController"));
    registerClass(Class<Object>::of<BridgeDataController>("BridgeDataController"));
    registerClass(Class<Object>::of<GenericRowViewController>("GenericRowViewController"));
    registerClass(Class<Object>::of<ListSelectRowViewController>("ListSelectRowViewController"));
    registerClass(Class<Object>::of<ColumnsRowViewController>("ColumnsRowViewController"));
    registerClass(Class<Object>::of<ModelColumnsRowViewController>("ModelColumnsRowViewController"));
    registerClass(Class<Object>::of<ListSelectColumnsRowViewController>("ListSelectColumnsRowViewController"));
    registerClass(Class<Object>::of<FilterRowViewController>("FilterRowViewController"));
    registerClass(Class<Object>::of<SortRowViewController>("SortRowViewController"));
    registerClass(Class<Object>::of<MainCollectionViewController>("MainCollectionViewController"));
    registerClass(Class<Object>::of<ListSelectViewController>("ListSelectViewController"));
}

void registerScreenScenes(UIStoryboard& storyboard) {
    storyboard.registerScene("MainCollectionViewController", [] { return std::make_shared<MainCollectionViewController>(); });
    storyboard.registerScene("ListSelectViewController", [] { return std::make_shared<ListSelectViewController>(); });
    storyboard.registerSegue(SEGUE_MENU, "MainCollectionViewController");
    storyboard.registerSegue(SEGUE_MENUS1, "MainCollectionViewController");
}
