/*
 * Runs the lists, bridge calls and tabs behind the error, reference, unit-test and object-browser
 * commands. A command typically presents a list; its handler reads cells of the touched row, then
 * calls the machine or pushes a further list into the same popup. Replies and delayed blocks hold
 * the workspace weakly, because it may close while they are pending. Before adding a tab the code
 * looks for one already open, by path for source files and by title for test containers and
 * assemblies. References go to the explorer's selection as it stands when the call is made.
 */
#include "Controller/VisualStudio/VisualStudioListCommands.h"

#include "Controller/VisualStudio/ReflectorViewController.h"
#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/UnitTestViewController.h"
#include "Controller/VisualStudio/VisualStudioChoiceLists.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "screens/BaseViewController.h"
#include "screens/ScreenConstants.h"

namespace {

// The record of the fixed-row choice lists, titled.
ScreenDataPtr listSelectScreen() { return QuorAppDelegate::ApplicationDelegate()->GetScreen(SCREEN_LIST_SELECT, nullptr); }

ScreenDataPtr visualStudioScreen(const char* id) { return VisualStudioScreenFactory::GetScreen(id, nullptr); }

Array textRows(std::initializer_list<const char*> rows) {
    Array out;
    for (const char* row : rows) out.emplace_back(row);
    return out;
}

}  // namespace

// The closure keeps a raw this, which may be used only because the screen owning this object is
// locked first and stays alive for the whole call. Without that lock, a list outliving the screen
// would call into a destroyed object. The row index is dropped here; indexHandler drops the row
// instead, for lists whose rows are fixed.
ListSelectViewController::Handler VisualStudioListCommands::rowHandler(void (VisualStudioListCommands::*handler)(const Value&)) {
    return [weak = workspace_.weakWorkspace(), this, handler](const Value& row, std::int64_t) {
        if (auto workspace = weak.lock()) (this->*handler)(row);
    };
}

ListSelectViewController::Handler VisualStudioListCommands::indexHandler(void (VisualStudioListCommands::*handler)(std::int64_t)) {
    return [weak = workspace_.weakWorkspace(), this, handler](const Value&, std::int64_t index) {
        if (auto workspace = weak.lock()) (this->*handler)(index);
    };
}

// The strings are captured by value because the caller's arguments are gone when the block runs.
// Callers dismiss their popup first; the delay gives it time to leave before the browser is shown.
void VisualStudioListCommands::showFileBrowserLater(double seconds, const std::string& defaultFileName, const std::string& type,
                                                    const std::string& title) {
    DispatchQueue::main()->after(seconds, [weak = workspace_.weakWorkspace(), defaultFileName, type, title] {
        if (auto workspace = weak.lock()) workspace->browseFiles(false, defaultFileName, type, "", title);
    });
}

// ----- Errors -----

void VisualStudioListCommands::showErrorList() {
    if (!workspace_.solution()) return;
    ListSelectViewControllerPtr list = lists_.makeList({}, rowHandler(&VisualStudioListCommands::openErrorFile), "labels",
                                                       visualStudioScreen("SCREEN_VISUALSTUDIO_ERROR_LIST"), LocalizedStrings::Errors());
    // The width follows the workspace's view at the moment of showing; only the height is fixed.
    lists_.presentList(list, CGSizeMake(workspace_.screenController().view()->bounds().size.width, 500));
}

void VisualStudioListCommands::openErrorFile(const Value& row) {
    const Value project = lists_.cellOnScreen(row, "Project"), file = lists_.cellOnScreen(row, "File"),
                line = lists_.cellOnScreen(row, "Line"), column = lists_.cellOnScreen(row, "Column");
    const std::string path = textOf(file);
    if (path.empty() || line.intValue() == 0) return;
    workspace_.dismissPopup();
    // Tabs holding something other than source fail the cast and are passed over. An open file is
    // brought forward as it stands, with no call to the machine, so edits in it are not replaced.
    if (workspace_.selectTab([&](const TabPagePtr& tab) {
            auto source = std::dynamic_pointer_cast<SourceContentViewController>(tab->tabpageController());
            return source && source->sourceFile() == path;
        })) {
        workspace_.hideExplorer();
        return;
    }
    const auto lineIndex = std::uint64_t(line.intValue() - 1);
    // Project and column may be missing from a row. They are sent as empty strings so that the
    // four arguments keep their places.
    auto orNothing = [](const Value& value) { return value.isNone() ? Value("") : value; };
    // The file's text, its title, keywords and comment pattern; the text and the title are what
    // the tab shows.
    workspace_.call("GetErrorFile", {orNothing(project), file, line, orNothing(column)}, ReplyNeed::values(4, {0, 1}, kFileNotOpened),
                    [weak = workspace_.weakWorkspace(), path, lineIndex](const BridgeResponsePtr& response) {
                        auto workspace = weak.lock();
                        const std::optional<std::string> text = replyText(response), title = replyText(response, 1);
                        if (!workspace || !text || !title) return;
                        // Only now: a file that never came leaves the explorer as it was.
                        workspace->hideExplorer();
                        // Reading starts at value 2, because the text and the title occupy values
                        // 0 and 1.
                        SyntaxHighlightPtr syntax = syntaxFromReply(response, 2);
                        // Line 1 is index 0, which means no line: the file opens as it is.
                        syntax->setHighlightLine(lineIndex);
                        workspace->addSourcePage(*text, *title, path, "", syntax);
                    });
}

// ----- References -----

void VisualStudioListCommands::showAddReference() {
    try {
        auto level = workspace_.currentExplorer();
        // A row inside a project passes too, since the test also follows the chain of opened rows
        // upwards. No explorer level at all counts as no project.
        if (!level || !level->isProjectSelected()) {
            MessageHelper::ShowMessage(LocalizedStrings::ProjectIsNotOpen(), false);
            return;
        }
        // The order of these rows must match showAddReferenceHandler, which sees only the index
        // and not the text.
        selector_ = lists_.makeList(textRows({"Solution", "Assembly", "Browse"}),
                                    indexHandler(&VisualStudioListCommands::showAddReferenceHandler), "labels",
                                    listSelectScreen(), "Add Reference");
        lists_.presentList(selector_, CGSizeMake(420, 800));
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
    }
}

// The first two choices push another list, so the popup stays up. Browsing leaves the popup, which
// is dismissed before the file browser appears 0.75 seconds later. An index outside 0 to 2 does
// nothing.
void VisualStudioListCommands::showAddReferenceHandler(std::int64_t index) {
    if (index == 0) {
        showAddReferenceSolution();
    } else if (index == 1) {
        showAddGAC();
    } else if (index == 2) {
        workspace_.dismissPopup();
        showFileBrowserLater(0.75, "*.dll", "DLL", "Add Reference");
    }
}

void VisualStudioListCommands::showAddReferenceSolution() {
    ListSelectViewControllerPtr list =
        lists_.makeList({}, rowHandler(&VisualStudioListCommands::showAddReferenceSolutionHandler), "labels",
                        visualStudioScreen("SCREEN_VISUALSTUDIO_ADD_REFERENCE_SOLUTION"), LocalizedStrings::SelectProject());
    // Set before the push, so that the parameters are in place when the list comes on screen.
    list->bridgeParameters = {Value(workspace_.selectedId())};
    lists_.pushList(list);
}

void VisualStudioListCommands::showAddReferenceSolutionHandler(const Value& row) {
    // A project is passed by its Id with the assembly left empty; showAddGACHandler fills the
    // assembly and leaves the project empty. The list on screen becomes the delegate of the call.
    addReference("", textOf(lists_.cellOnScreen(row, "Id")), std::dynamic_pointer_cast<BaseViewController>(lists_.listOnScreen()));
}

void VisualStudioListCommands::showAddGAC() {
    openGAC(rowHandler(&VisualStudioListCommands::showAddGACHandler), workspace_.selectedId());
}

void VisualStudioListCommands::showAddGACHandler(const Value& row) {
    addReference(textOf(lists_.cellOnScreen(row, "FullName")), "",
                 std::dynamic_pointer_cast<BaseViewController>(lists_.listOnScreen()));
}

// Shared by the reference and object-browser commands, which differ in the handler run for a
// touched row and in projectId: the explorer's selected id for a reference, empty for the object
// browser. It pushes rather than presents, so the choice list must already be up.
void VisualStudioListCommands::openGAC(ListSelectViewController::Handler handler, const std::string& projectId) {
    ListSelectViewControllerPtr list = lists_.makeList({}, std::move(handler), "workitems",
                                                       visualStudioScreen("SCREEN_VISUALSTUDIO_ADD_GAC"), "Select Assembly");
    list->bridgeParameters = {Value(projectId)};
    lists_.pushList(list);
}

void VisualStudioListCommands::addReference(const std::string& assembly, const std::string& referenceProject,
                                            const std::shared_ptr<BridgeCallerProtocol>& delegate) {
    // The list or browser stays up for another reference.
    workspace_.call(
        "AddReference", {Value(workspace_.selectedId()), Value(assembly), Value(referenceProject)}, ReplyNeed::nothing(),
        [weak = workspace_.weakWorkspace()](const BridgeResponsePtr& response) {
            MessageHelper::ShowMessage(replySentence(response), false);
            // The level is looked up when the reply arrives, so the one current by then is
            // refreshed, even if the user has moved to another since the call. The message above
            // is shown whether or not the workspace still exists.
            if (auto workspace = weak.lock())
                if (auto level = workspace->currentExplorer()) level->refreshView();
        },
        delegate);
}

// ----- Unit tests -----

void VisualStudioListCommands::showUnitTest(const FileInfoPtr& file) {
    workspace_.hideExplorer();
    if (UINavigationController* navigation = workspace_.screenController().navigationController()) navigation->setToolbarHidden(true);
    // The search relies on addPage below giving the tab the same file name as its title; the two
    // must change together.
    if (workspace_.selectTab([&](const TabPagePtr& tab) { return tab->title() == file->name(); })) return;
    auto list = std::make_shared<UnitTestViewController>();
    list->setTestContainer(file);
    list->setScreen(visualStudioScreen("SCREEN_VISUALSTUDIO_UNIT_TEST_ID"));
    workspace_.addPage(std::make_shared<UINavigationController>(list), file->name());
}

// ----- Object browser -----

void VisualStudioListCommands::showAssemblyBrowser() {
    // Row order again decides the action: showAssemblyBrowserHandler takes 0 as the cache and 1 as
    // a DLL from the machine.
    selector_ = lists_.makeList(textRows({"GAC", "Assembly"}), indexHandler(&VisualStudioListCommands::showAssemblyBrowserHandler),
                                "labels", listSelectScreen(), LocalizedStrings::OpenAssembly());
    lists_.presentList(selector_, CGSizeMake(420, 800));
}

void VisualStudioListCommands::showAssemblyBrowserHandler(std::int64_t index) {
    if (index == 0) {
        showReflectGAC();
    } else if (index == 1) {
        workspace_.dismissPopup();
        // Only the type and the title differ from the reference command's browse; the pattern and
        // the delay are the same.
        showFileBrowserLater(0.75, "*.dll", "Object Browser", LocalizedStrings::OpenAssembly());
    }
}

void VisualStudioListCommands::showReflectGAC() { openGAC(rowHandler(&VisualStudioListCommands::showReflectGACHandler), ""); }

void VisualStudioListCommands::showReflectGACHandler(const Value& row) {
    auto file = std::make_shared<FileInfo>();
    // The cells are read before the popup is dismissed, while the list they come from is still on
    // screen.
    file->setName(textOf(lists_.cellOnScreen(row, "Name")));
    file->setFullName(textOf(lists_.cellOnScreen(row, "FullName")));
    workspace_.dismissPopup();
    // Opening waits for a later turn of the main queue instead of running inside the row's
    // handler. The file is captured as a shared pointer, which keeps it alive until then.
    DispatchQueue::main()->after(0.01, [weak = workspace_.weakWorkspace(), this, file] {
        if (auto workspace = weak.lock()) openReflector(file);
    });
}

void VisualStudioListCommands::openReflector(const FileInfoPtr& file) {
    // The assembly's id on the machine.
    workspace_.call("OpenReflectionAssembly", {Value(file->fullName())}, ReplyNeed::text(),
                    [weak = workspace_.weakWorkspace(), file](const BridgeResponsePtr& response) {
                        auto workspace = weak.lock();
                        const std::optional<std::string> assembly = replyText(response);
                        // Without an assembly id nothing on screen changes: the toolbar, the
                        // explorer and the tabs stay as they were.
                        if (!workspace || !assembly) return;
                        if (UINavigationController* navigation = workspace->screenController().navigationController())
                            navigation->setToolbarHidden(true);
                        workspace->hideExplorer();
                        // The open tab is looked for only after the reply, so the machine is asked
                        // to open the assembly even when its tab exists.
                        if (workspace->selectTab([&](const TabPagePtr& tab) { return tab->title() == file->name(); })) return;
                        auto browser = std::make_shared<ReflectorViewController>();
                        browser->setFileInfo(file);
                        browser->setAssemblyId(*assembly);
                        browser->setScreen(visualStudioScreen("SCREEN_VISUALSTUDIO_REFLECTOR_ID"));
                        browser->setDelegate(workspace->decompiler());
                        workspace->addPage(std::make_shared<UINavigationController>(browser), file->name());
                    });
}
