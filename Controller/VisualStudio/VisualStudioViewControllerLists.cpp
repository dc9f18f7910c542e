// The View and Project menus' lists: the solution's errors (opening the file of one at its
// line), adding a reference (a project, an assembly of the global assembly cache or a DLL),
// and the unit-test and object-browser tabs. Choice lists are popups on a tablet, where a
// second list is pushed into the first one's stack, and pushed screens on a phone.

#include "Controller/VisualStudio/ReflectorViewController.h"
#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/UnitTestViewController.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "screens/ScreenConstants.h"

namespace {

// The record of the fixed-row choice lists, titled.
ScreenDataPtr listSelectScreen() { return QuorAppDelegate::ApplicationDelegate()->GetScreen(SCREEN_LIST_SELECT, nullptr); }

// The lists with a record of their own get it from the module's screen factory; listSelectScreen
// asks the app delegate instead.
ScreenDataPtr moduleScreen(const char* id) { return VisualStudioScreenFactory::GetScreen(id, nullptr); }

Array texts(std::initializer_list<const char*> rows) {
    Array out;
    for (const char* row : rows) out.emplace_back(row);
    return out;
}

// The value of a column of a row of the list's table; Nil when it has none.
Value cellOf(const UIViewControllerPtr& list, const Value& row, const char* column) {
    // The cast yields null both for no list and for a screen that is not a BaseViewController, so
    // callers may pass whatever listOnScreen gave them.
    auto screen = std::dynamic_pointer_cast<BaseViewController>(list);
    const BaseDataControllerPtr data = screen ? screen->dataController() : nullptr;
    auto responseRow = row.asObjectOf<ResponseRow>();
    // A missing table or a row of another kind gives an empty Value instead of failing, so the
    // handlers test only the value they need.
    if (!data || !data->table() || !responseRow) return Value();
    return responseRow->GetColumnValue(column, data->table()->Columns);
}

}  // namespace

// ----- Choice lists -----

ListSelectViewControllerPtr VisualStudioViewController::makeList(Array rows, ListSelectViewController::Handler handler,
                                                                 const std::string& image, ScreenDataPtr screen,
                                                                 const std::string& title) {
    // Lists whose rows come from the machine are made with an empty array; only the fixed choices,
    // such as "Solution", "Assembly", "Browse", pass rows here.
    ListSelectViewControllerPtr list = ListSelectViewController::initWithRows(std::move(rows), std::move(handler));
    list->image = image;
    // The title is written into the screen record, so it has to be set before the record is moved
    // into the list. Without a record the title is not used.
    if (screen) {
        screen->title = title;
        list->setScreen(std::move(screen));
    }
    list->setCallingViewController(self());
    return list;
}

// Starts a new stack of lists. On a tablet that stack is kept in selectorController_, where
// pushList and listOnScreen look for it; the content size matters only there, since a phone pushes
// the list as a full screen.
void VisualStudioViewController::presentList(const ListSelectViewControllerPtr& list, CGSize contentSize) {
    if (DeviceHelper::isIPAD()) {
        selectorController_ = std::make_shared<UINavigationController>(list);
        showSimplePopupcontroller(selectorController_, contentSize, CGPointZero, true);
        return;
    }
    // On a phone the lists live in the workspace's own navigation stack, so no popup stack is
    // kept.
    selectorController_.reset();
    if (UINavigationController* navigation = navigationController()) navigation->pushViewController(list, true);
}

// Adds a second-level list to the stack presentList began. With no popup stack, even on a tablet,
// the list goes to the workspace's navigation stack.
void VisualStudioViewController::pushList(const ListSelectViewControllerPtr& list) {
    if (DeviceHelper::isIPAD() && selectorController_) {
        selectorController_->pushViewController(list, true);
        return;
    }
    if (UINavigationController* navigation = navigationController()) navigation->pushViewController(list, true);
}

// A list handler receives only the row, while cellOf also needs the columns of the list's table,
// so the handlers fetch the list here. They do it before dismissPopup, while the list is still the
// visible one. Null when there is no popup stack on a tablet or no navigation controller on a
// phone.
UIViewControllerPtr VisualStudioViewController::listOnScreen() const {
    if (DeviceHelper::isIPAD()) return selectorController_ ? selectorController_->visibleViewController() : nullptr;
    UINavigationController* navigation = navigationController();
    return navigation ? navigation->visibleViewController() : nullptr;
}

void VisualStudioViewController::showFileBrowserLater(double seconds, const std::string& defaultFileName, const std::string& type,
                                                      const std::string& title) {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The strings are captured by value because the block runs after this method has returned. The
    // workspace is held weakly, so leaving it during the wait means no browser opens.
    DispatchQueue::main()->after(seconds, [weak, defaultFileName, type, title] {
        if (auto self = weak.lock()) self->showFileBrowser(false, defaultFileName, type, "", title, self);
    });
}

// ----- Errors -----

void VisualStudioViewController::showErrorList() {
    if (!solution_) return;
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    ListSelectViewControllerPtr list = makeList(
        {},
        [weak](const Value& row, std::int64_t) {
            if (auto self = weak.lock()) self->openErrorFile(row);
        },
        "labels", moduleScreen("SCREEN_VISUALSTUDIO_ERROR_LIST"), LocalizedStrings::Errors());
    // As wide as the workspace, since an error row carries several columns.
    presentList(list, CGSizeMake(view()->bounds().size.width, 500));
}

// Reads the row's cells, closes the list, then either selects the file's tab or asks the machine
// for the file and opens it with the line highlighted.
void VisualStudioViewController::openErrorFile(const Value& row) {
    const UIViewControllerPtr list = listOnScreen();
    const Value project = cellOf(list, row, "Project"), file = cellOf(list, row, "File"), line = cellOf(list, row, "Line"),
                column = cellOf(list, row, "Column");
    const std::string path = textOf(file);
    // An error without a file or a line number has nowhere to go: the tap does nothing and the
    // list stays up.
    if (path.empty() || line.intValue() == 0) return;
    hideExplorer();
    dismissPopup();
    // Tabs are matched by the exact path. A file already open is only selected: nothing is
    // fetched, so its text and highlight stay as they are.
    if (auto open = findTab([&](const UIViewControllerPtr& page) {
            auto source = std::dynamic_pointer_cast<SourceContentViewController>(page);
            return source && source->sourceFile() == path;
        })) {
        selectTab(*open);
        return;
    }
    const auto lineIndex = std::uint64_t(line.intValue() - 1);
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The call takes its parameters by position, so an absent project or column is sent as empty
    // text rather than left out. File and line were checked above.
    auto orNothing = [](const Value& value) { return value.isNone() ? Value("") : value; };
    call("GetErrorFile", {orNothing(project), file, line, orNothing(column)}, [weak, path, lineIndex](const BridgeResponsePtr& response) {
        auto self = weak.lock();
        // Four rows are needed: the text, the tab's title, and the two values getSyntax picks the
        // highlighting from. Without them no tab is added.
        std::optional<Array> rows = expectRows(response, "GetErrorFile", 4);
        if (!self || !rows) return;
        SyntaxHighlightPtr syntax = getSyntax(textOf((*rows)[2]), textOf((*rows)[3]));
        // Line 1 is index 0, which means no line: the file opens as it is.
        syntax->setHighlightLine(lineIndex);
        // The reply brings no item id, so the page gets an empty one and is known by its path.
        self->addSourcePage(textOf((*rows)[0]), textOf((*rows)[1]), path, "", syntax);
    });
}

// ----- References -----

void VisualStudioViewController::showAddReference() {
    try {
        auto level = currentExplorer();
        // The reference is added to the selected project, so the choices are not offered until one
        // is selected in the explorer.
        if (!level || !level->isProjectSelected()) {
            MessageHelper::ShowMessage(LocalizedStrings::ProjectIsNotOpen(), false);
            return;
        }
        std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
        // The handler gets the row's index, not its text: 0 is "Solution", 1 "Assembly", 2
        // "Browse". Reordering these rows means changing showAddReferenceHandler as well.
        selector_ = makeList(
            texts({"Solution", "Assembly", "Browse"}),
            [weak](const Value&, std::int64_t index) {
                if (auto self = weak.lock()) self->showAddReferenceHandler(index);
            },
            "labels", listSelectScreen(), "Add Reference");
        presentList(selector_, CGSizeMake(420, 800));
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
    }
}

// The first two choices push a second list onto the open one; "Browse" leaves the lists for a file
// browser.
void VisualStudioViewController::showAddReferenceHandler(std::int64_t index) {
    if (index == 0) {
        showAddReferenceSolution();
    } else if (index == 1) {
        showAddGAC();
    } else if (index == 2) {
        // The popup goes first and the browser follows 0.75 seconds later, so that it is not
        // presented while the popup is still being dismissed. The type "DLL" tells this browser's
        // answer from the object browser's.
        dismissPopup();
        showFileBrowserLater(0.75, "*.dll", "DLL", "Add Reference");
    }
}

void VisualStudioViewController::showAddReferenceSolution() {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    ListSelectViewControllerPtr list = makeList(
        {},
        [weak](const Value& row, std::int64_t) {
            if (auto self = weak.lock()) self->showAddReferenceSolutionHandler(row);
        },
        "labels", moduleScreen("SCREEN_VISUALSTUDIO_ADD_REFERENCE_SOLUTION"), LocalizedStrings::SelectProject());
    // The selected project's id goes with the request for the rows, so it is set before the list
    // is shown.
    list->bridgeParameters = {Value(selectedId())};
    pushList(list);
}

void VisualStudioViewController::showAddReferenceSolutionHandler(const Value& row) {
    const UIViewControllerPtr list = listOnScreen();
    // addReference takes an assembly or a project and the other stays empty: here the project's
    // id, in showAddGACHandler the assembly's full name. The list itself is passed as the caller
    // of the bridge.
    addReference("", textOf(cellOf(list, row, "Id")), std::dynamic_pointer_cast<BaseViewController>(list));
}

void VisualStudioViewController::showAddGAC() {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    openGAC(
        [weak](const Value& row, std::int64_t) {
            if (auto self = weak.lock()) self->showAddGACHandler(row);
        },
        selectedId());
}

void VisualStudioViewController::showAddGACHandler(const Value& row) {
    const UIViewControllerPtr list = listOnScreen();
    addReference(textOf(cellOf(list, row, "FullName")), "", std::dynamic_pointer_cast<BaseViewController>(list));
}

// Shared by "Add Reference" and the object browser, which differ in the handler and in the project
// id; the object browser has no project and passes an empty one. The list is pushed, so a first
// choice list should already be up.
void VisualStudioViewController::openGAC(ListSelectViewController::Handler handler, const std::string& projectId) {
    ListSelectViewControllerPtr list = makeList({}, std::move(handler), "workitems", moduleScreen("SCREEN_VISUALSTUDIO_ADD_GAC"),
                                                "Select Assembly");
    list->bridgeParameters = {Value(projectId)};
    pushList(list);
}

void VisualStudioViewController::addReference(const std::string& assembly, const std::string& referenceProject,
                                              const std::shared_ptr<BridgeCallerProtocol>& delegate) {
    // The block may outlive the workspace: the machine's sentence is shown anyway, while the
    // refresh needs the workspace. It refreshes the explorer level current when the answer
    // arrives, which need not be the one the call started from.
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The list or browser stays up for another reference.
    call(
        "AddReference", {Value(selectedId()), Value(assembly), Value(referenceProject)},
        [weak](const BridgeResponsePtr& response) {
            MessageHelper::ShowMessage(replySentence(response), false);
            if (auto self = weak.lock())
                if (auto level = self->currentExplorer()) level->refreshView();
        },
        delegate);
}

// ----- Unit tests -----

void VisualStudioViewController::showUnitTest(const FileInfoPtr& file) {
    hideExplorer();
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(true);
    // The file's name is both the title searched for here and the one given to addPage below; the
    // two have to stay the same for a second opening to find the tab.
    if (auto open = findTitle(file->name())) {
        selectTab(*open);
        return;
    }
    auto list = std::make_shared<UnitTestViewController>();
    list->setTestContainer(file);
    list->setScreen(moduleScreen("SCREEN_VISUALSTUDIO_UNIT_TEST_ID"));
    // The page gets a navigation controller of its own, so screens it pushes stay inside the tab.
    addPage(std::make_shared<UINavigationController>(list), file->name());
}

// ----- Object browser -----

void VisualStudioViewController::showAssemblyBrowser() {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // Index 0 is "GAC" and 1 "Assembly", as showAssemblyBrowserHandler expects. Unlike the
    // reference list, this one needs neither a solution nor a selected project.
    selector_ = makeList(
        texts({"GAC", "Assembly"}),
        [weak](const Value&, std::int64_t index) {
            if (auto self = weak.lock()) self->showAssemblyBrowserHandler(index);
        },
        "labels", listSelectScreen(), LocalizedStrings::OpenAssembly());
    presentList(selector_, CGSizeMake(420, 800));
}

void VisualStudioViewController::showAssemblyBrowserHandler(std::int64_t index) {
    if (index == 0) {
        showReflectGAC();
    } else if (index == 1) {
        dismissPopup();
        showFileBrowserLater(0.75, "*.dll", "Object Browser", LocalizedStrings::OpenAssembly());
    }
}

void VisualStudioViewController::showReflectGAC() {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    openGAC(
        [weak](const Value& row, std::int64_t) {
            if (auto self = weak.lock()) self->showReflectGACHandler(row);
        },
        "");
}

void VisualStudioViewController::showReflectGACHandler(const Value& row) {
    const UIViewControllerPtr list = listOnScreen();
    // Stands for the chosen assembly the way a browsed file would: the name becomes the tab's
    // title, the full name is what the machine is asked to open. Both are read before the popup is
    // dismissed.
    auto file = std::make_shared<FileInfo>();
    file->setName(textOf(cellOf(list, row, "Name")));
    file->setFullName(textOf(cellOf(list, row, "FullName")));
    dismissPopup();
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // Opening waits for a later turn of the main queue, after the dismissal has begun; the block
    // keeps the file alive until then.
    DispatchQueue::main()->after(0.01, [weak, file] {
        if (auto self = weak.lock()) self->openReflector(file);
    });
}

// The open tab is looked for only once the machine has answered, so choosing an assembly again
// makes the call again and then selects its tab. A failed answer leaves the explorer and the tabs
// untouched.
void VisualStudioViewController::openReflector(const FileInfoPtr& file) {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    call("OpenReflectionAssembly", {Value(file->fullName())}, [weak, file](const BridgeResponsePtr& response) {
        auto self = weak.lock();
        std::optional<Array> rows = expectRows(response, "OpenReflectionAssembly", 1);
        if (!self || !rows) return;
        if (UINavigationController* navigation = self->navigationController()) navigation->setToolbarHidden(true);
        self->hideExplorer();
        if (auto open = self->findTitle(file->name())) {
            self->selectTab(*open);
            return;
        }
        auto browser = std::make_shared<ReflectorViewController>();
        browser->setFileInfo(file);
        // The reply's single row is the id under which the browser refers to the assembly.
        browser->setAssemblyId(textOf((*rows)[0]));
        browser->setScreen(moduleScreen("SCREEN_VISUALSTUDIO_REFLECTOR_ID"));
        browser->setDelegate(self);
        self->addPage(std::make_shared<UINavigationController>(browser), file->name());
    });
}
