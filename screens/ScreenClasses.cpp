/*
 * Ties names held as text to the C++ screen types behind them. registerScreenClasses hands over
 * data controllers, row views and view controllers as Class<Object> entries, while
 * registerScreenScenes gives a storyboard the factories of its scenes and the segues that lead to
 * one of them. The two functions share no state and neither calls the other, so a type wanted by
 * both routes is listed in both. Each has to run before the first lookup that relies on its names.
 */
#include "screens/ScreenClasses.h"

#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/BridgeDataController.h"
#include "screens/CloudFileBrowserDataController.h"
#include "screens/FileBrowserDataController.h"
#include "screens/FileBrowserViewController.h"
#include "screens/FilterDataController.h"
#include "screens/FilterRowViewController.h"
#include "screens/GeneralCloudFileBrowserController.h"
#include "screens/GenericOrderableRowViewController.h"
#include "screens/HomeDataController.h"
#include "screens/ListImageSelectDataController.h"
#include "screens/ListSelectColumnsRowViewController.h"
#include "screens/ListSelectRowViewController.h"
#include "screens/ListSelectViewController.h"
#include "screens/LocalFileBroswerDataController.h"
#include "screens/ModelColumnsRowViewController.h"
#include "screens/QueryResultDataController.h"
#include "screens/QueryResultViewController.h"
#include "screens/RemoteFileBrowserDataController.h"
#include "screens/ScreenConstants.h"
#include "screens/SortDataController.h"
#include "screens/SortRowViewController.h"
#include "screens/TableDataController.h"

// Every key is spelled exactly as the C++ type beside it, unusual spellings such as
// LocalFileBroswerDataController included. The compiler does not compare the two: renaming a type
// changes the template argument but leaves the key as it was, so they have to be kept in step by
// hand.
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
    registerClass(Class<Object>::of<QueryResultViewController>("QueryResultViewController"));
    registerClass(Class<Object>::of<FileBrowserDataController>("FileBrowserDataController"));
    registerClass(Class<Object>::of<LocalFileBroswerDataController>("LocalFileBroswerDataController"));
    registerClass(Class<Object>::of<RemoteFileBrowserDataController>("RemoteFileBrowserDataController"));
    registerClass(Class<Object>::of<CloudFileBrowserDataController>("CloudFileBrowserDataController"));
    registerClass(Class<Object>::of<GeneralCloudFileBrowserController>("GeneralCloudFileBrowserController"));
    registerClass(Class<Object>::of<GenericOrderableRowViewController>("GenericOrderableRowViewController"));
    registerClass(Class<Object>::of<FilterDataController>("FilterDataController"));
    registerClass(Class<Object>::of<SortDataController>("SortDataController"));
    registerClass(Class<Object>::of<ListSelectDataController>("ListSelectDataController"));
    registerClass(Class<Object>::of<ListImageSelectDataController>("ListImageSelectDataController"));
    registerClass(Class<Object>::of<QueryResultDataController>("QueryResultDataController"));
}

// MainCollectionViewController and ListSelectViewController are registered as classes above too;
// FileBrowserViewController is offered here as a scene only.
void registerScreenScenes(UIStoryboard& storyboard) {
    // Registering builds no controller. The factory captures nothing and makes a new instance on
    // each call, owned by the shared_ptr it returns, so two calls never give the same object.
    storyboard.registerScene("MainCollectionViewController", [] { return std::make_shared<MainCollectionViewController>(); });
    storyboard.registerScene("ListSelectViewController", [] { return std::make_shared<ListSelectViewController>(); });
    storyboard.registerScene("FileBrowserViewController", [] { return std::make_shared<FileBrowserViewController>(); });
    // A segue names its target as text, which has to match a scene key registered above. Both
    // segues lead to the same scene, so the class of the destination does not tell which one was
    // followed.
    storyboard.registerSegue(SEGUE_MENU, "MainCollectionViewController");
    storyboard.registerSegue(SEGUE_MENUS1, "MainCollectionViewController");
}
