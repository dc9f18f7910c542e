#include "screens/ScreenClasses.h"

#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/FilterDataController.h"
#include "screens/GenericOrderableRowViewController.h"
#include "screens/ListImageSelectDataController.h"
#include "screens/ListSelectRowViewController.h"
#include "screens/ListSelectViewController.h"
#include "screens/QueryResultDataController.h"
#include "screens/ScreenConstants.h"
#include "screens/SortDataController.h"
#include "screens/TableDataController.h"

void registerScreenClasses() {
    registerClass(Class<Object>::of<TableDataController>("TableDataController"));
    registerClass(Class<Object>::of<GenericRowViewController>("GenericRowViewController"));
    registerClass(Class<Object>::of<ListSelectRowViewController>("ListSelectRowViewController"));
    registerClass(Class<Object>::of<MainCollectionViewController>("MainCollectionViewController"));
    registerClass(Class<Object>::of<ListSelectViewController>("ListSelectViewController"));
    registerClass(Class<Object>::of<GenericOrderableRowViewController>("GenericOrderableRowViewController"));
    registerClass(Class<Object>::of<FilterDataController>("FilterDataController"));
    registerClass(Class<Object>::of<SortDataController>("SortDataController"));
    registerClass(Class<Object>::of<ListSelectDataController>("ListSelectDataController"));
    registerClass(Class<Object>::of<ListImageSelectDataController>("ListImageSelectDataController"));
    registerClass(Class<Object>::of<QueryResultDataController>("QueryResultDataController"));
}

void registerScreenScenes(UIStoryboard& storyboard) {
    storyboard.registerScene("MainCollectionViewController", [] { return std::make_shared<MainCollectionViewController>(); });
    storyboard.registerScene("ListSelectViewController", [] { return std::make_shared<ListSelectViewController>(); });
    storyboard.registerSegue(SEGUE_MENU, "MainCollectionViewController");
    storyboard.registerSegue(SEGUE_MENUS1, "MainCollectionViewController");
}
