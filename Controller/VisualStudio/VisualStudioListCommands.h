#pragma once

// The View and Project menus' lists: the solution's errors (opening the file of one at its
// line), adding a reference (a project, an assembly of the global assembly cache or a DLL),
// and the unit-test and object-browser tabs. Main queue only.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/FileInfo.h"
#include "platform/foundation/Value.h"
#include "screens/ListSelectViewController.h"

class BridgeCallerProtocol;
class VisualStudioChoiceLists;
class VisualStudioWorkspace;

class VisualStudioListCommands {
public:
    // Both belong to the screen that owns this object.
    VisualStudioListCommands(VisualStudioWorkspace& workspace, VisualStudioChoiceLists& lists)
        : workspace_(workspace), lists_(lists) {}

    // ----- Errors -----

    void showErrorList();
    // The error's file in a source tab, its line marked; its tab when it is open.
    void openErrorFile(const Value& row);

    // ----- References -----

    // The choice of where the reference comes from; a project must be selected first.
    void showAddReference();
    // 0 the solution's projects, 1 the assembly cache, 2 the machine's DLLs.
    void showAddReferenceHandler(std::int64_t index);
    void showAddReferenceSolutionHandler(const Value& row);
    void showAddGACHandler(const Value& row);
    // Adds to the project selected in the explorer; the list or browser that asked stays up.
    void addReference(const std::string& assembly, const std::string& referenceProject,
                      const std::shared_ptr<BridgeCallerProtocol>& delegate);

    // ----- Unit tests and the object browser -----

    // The test container's tab; selected when it is open.
    void showUnitTest(const FileInfoPtr& file);
    // The choice between the assembly cache and the machine's DLLs.
    void showAssemblyBrowser();
    void showAssemblyBrowserHandler(std::int64_t index);
    void showReflectGACHandler(const Value& row);
    // The assembly's object browser in a tab; selected when it is open.
    void openReflector(const FileInfoPtr& file);

private:
    void showAddReferenceSolution();
    void showAddGAC();
    void showReflectGAC();
    void openGAC(ListSelectViewController::Handler handler, const std::string& projectId);
    // After a delay, the machine's file browser (the workspace held weakly).
    void showFileBrowserLater(double seconds, const std::string& defaultFileName, const std::string& type,
                              const std::string& title);
    // A list handler that reaches this object while its workspace is alive.
    ListSelectViewController::Handler rowHandler(void (VisualStudioListCommands::*handler)(const Value&));
    ListSelectViewController::Handler indexHandler(void (VisualStudioListCommands::*handler)(std::int64_t));

    VisualStudioWorkspace& workspace_;
    VisualStudioChoiceLists& lists_;
    // The first list of the reference and object-browser commands.
    ListSelectViewControllerPtr selector_;
};
