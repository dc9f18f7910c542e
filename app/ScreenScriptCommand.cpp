#include "app/ScreenScriptCommand.h"

#include "app/MainInterface.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/ui/ScriptRunner.h"
#include "screens/MainCollectionViewController.h"
#include "screens/Parent.h"
#include "screens/TableDataController.h"

namespace {

bool openScreen(const std::vector<std::string>& words, std::string* error) {
    if (words.size() != 3 || words[1] != "screen") {
        *error = "usage: open screen ID";
        return false;
    }
    auto delegate = QuorAppDelegate::ApplicationDelegate();
    UINavigationController* navigation = delegate ? MainInterface::navigationController(delegate->window()) : nullptr;
    if (!navigation) {
        *error = "no navigation on screen";
        return false;
    }
    auto top = std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController());
    ParentPtr node;
    if (top) {
        node = std::make_shared<Parent>();
        node->setParent(top->parent());
        node->setScreen(top->screen());
        node->setDataController(top->dataController());
        if (auto rows = std::dynamic_pointer_cast<TableDataController>(top->dataController())) node->setData(rows->selectedRowData());
    }
    auto grid = std::make_shared<MainCollectionViewController>();
    grid->setParent(node);
    if (top) grid->setCallingViewController(top);
    grid->setScreen(delegate->GetScreen(words[2], node));
    navigation->pushViewController(grid, true);
    return true;
}

}  // namespace

void ScreenScriptCommand::registerAtStartUp() { ScriptRunner::addCommand("open", &openScreen); }
