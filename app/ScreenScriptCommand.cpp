/*
 * Adds the word "open" to the script runner, to push a form or a grid on the navigation now shown.
 * openCommand() chooses the handler by the second word, and both handlers get their navigation
 * controller from shownNavigation(). A failure they detect comes back as false with the reason in
 * *error.
 */
#include "app/ScreenScriptCommand.h"

#include "app/MainInterface.h"
#include "forms/FormDialogController.h"
#include "forms/FormRootElement+JsonBuilder.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/ui/ScriptRunner.h"
#include "screens/MainCollectionViewController.h"
#include "screens/Parent.h"
#include "screens/TableDataController.h"

namespace {

constexpr const char* usage = "usage: open screen ID | open form JSON";

// Writes through error without testing it, so callers must pass a real string. It is left alone
// when a navigation controller is found.
UINavigationController* shownNavigation(std::string* error) {
    auto delegate = QuorAppDelegate::ApplicationDelegate();
    UINavigationController* navigation = delegate ? MainInterface::navigationController(delegate->window()) : nullptr;
    if (!navigation) *error = "no navigation on screen";
    return navigation;
}

bool openForm(const std::string& json, std::string* error) {
    UINavigationController* navigation = shownNavigation(error);
    if (!navigation) return false;
    std::string parseError;
    const Value description = Value::fromJSON(json, &parseError);
    // Catches text that is not JSON as well as JSON of another kind. An array such as [1] parses
    // without a parse error, which is why the reason is added to the message only when there is
    // one.
    if (!description.isDictionary()) {
        *error = "open form: not a JSON object" + (parseError.empty() ? std::string() : ": " + parseError);
        return false;
    }
    FormDialogControllerPtr form = FormDialogController::controllerForRoot(initWithJSON(description));
    if (!form) {
        *error = "open form: no form for the description";
        return false;
    }
    navigation->pushViewController(form, true);
    return true;
}

bool openScreen(const std::string& screenId, std::string* error) {
    auto delegate = QuorAppDelegate::ApplicationDelegate();
    UINavigationController* navigation = shownNavigation(error);
    if (!navigation) return false;
    auto top = std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController());
    ParentPtr node;
    // When the top controller is not a BaseViewController, node stays null: the new grid then has
    // neither parent nor caller, and the screen is looked up with a null parent.
    if (top) {
        node = std::make_shared<Parent>();
        node->setParent(top->parent());
        node->setScreen(top->screen());
        node->setDataController(top->dataController());
        // Only a table controller has a selected row to pass on; with another kind the node gets
        // no data.
        if (auto rows = std::dynamic_pointer_cast<TableDataController>(top->dataController())) node->setData(rows->selectedRowData());
    }
    auto grid = std::make_shared<MainCollectionViewController>();
    grid->setParent(node);
    if (top) grid->setCallingViewController(top);
    // The delegate needs no test here, since shownNavigation() gives null without one. The node is
    // filled in before this lookup because the screen is chosen with it as parent.
    grid->setScreen(delegate->GetScreen(screenId, node));
    navigation->pushViewController(grid, true);
    return true;
}

bool openCommand(const std::vector<std::string>& words, std::string* error) {
    // The command word counts, so "open screen ID" is three words. The count is exact: an id or
    // JSON text that arrives split into several words gets the usage message.
    if (words.size() == 3 && words[1] == "screen") return openScreen(words[2], error);
    if (words.size() == 3 && words[1] == "form") return openForm(words[2], error);
    *error = usage;
    return false;
}

}  // namespace

void ScreenScriptCommand::registerAtStartUp() { ScriptRunner::addCommand("open", &openCommand); }
