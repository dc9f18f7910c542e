#include "screens/ScreenClasses.h"

#include "platform/foundation/Class.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/FileBrowserDataController.h"
#include "screens/FileBrowserViewController.h"
#include "screens/ListSelectRowViewController.h"
#include "screens/ListSelectViewController.h"
#include "screens/LocalFileBroswerDataController.h"
#include "screens/RemoteFileBrowserDataController.h"
#include "screens/ScreenConstants.h"
#include "screens/TableDataController.h"

void registerScreenClasses() {
    registerClass(Class<Object>::of<TableDataController>("TableDataController"));
    registerClass(Class<Object>::of<GenericRowViewController>("GenericRowViewController"));
    registerClass(Class<Object>::of<ListSelectRowViewController>("ListSelectRowViewController"));
    registerClass(Class<Object>::of<MainCollectionViewController>("MainCollectionViewController"));
    registerClass(Class<Object>::of<ListSelectViewController>("ListSelectViewController"));
    registerClass(Class<Object>::of<FileBrowserDataController>("FileBrowserDataController"));
    registerClass(Class<Object>::of<LocalFileBroswerDataController>("LocalFileBroswerDataController"));
    registerClass(Class<Object>::of<RemoteFileBrowserDataController>("RemoteFileBrowserDataController"));
}

void registerScreenScenes(UIStoryboard& storyboard) {
    storyboard.registerScene("MainCollectionViewController", [] { return std::make_shared<MainCollectionViewController>(); });
    storyboard.registerScene("ListSelectViewController", [] { return std::make_shared<ListSelectViewController>(); });
    storyboard.registerScene("FileBrowserViewController", [] { return std::make_shared<FileBrowserViewController>(); });
    storyboard.registerSegue(SEGUE_MENU, "MainCollectionViewController");
    storyboard.registerSegue(SEGUE_MENUS1, "MainCollectionViewController");
}
