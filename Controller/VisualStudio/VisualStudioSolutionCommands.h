#pragma once

// The Solution and Project menus' commands: opening, creating and closing the solution on the
// machine, leaving the workspace, and adding folders, projects and items (the explorer asks
// for the names and sends the requests that need one). Source edits the machine has not seen
// are never dropped silently: opening, creating or closing a solution and leaving ask first.
// Main queue only.

#include "foundation/FileInfo.h"

class VisualStudioWorkspace;

class VisualStudioSolutionCommands {
public:
    // The screen that owns this object.
    explicit VisualStudioSolutionCommands(VisualStudioWorkspace& workspace) : workspace_(workspace) {}

    // ----- The solution -----

    // The machine's file browsers, for a solution to open or one to create.
    void browseForSolution();
    void browseForNewSolution();
    // A new explorer of the solution; every tab closes.
    void openSolution(const FileInfoPtr& file);
    // Created on the machine, then opened.
    void newSolution(const FileInfoPtr& file);
    // Closed here at once and given back if the machine does not close it.
    void closeSolution();
    // Back to the machine list (after asking about unsaved edits); nothing is sent.
    void exit();

    // ----- Folders, projects and items -----

    void addSolutionFolder();
    void addFolder();
    // The project templates; without a solution, the advice to create one.
    void newProject();
    // The item templates; items go into a project or folder, never on the root level.
    void newItem();
    void browseForExistingProject();
    void browseForExistingItem();
    void existingProject(const FileInfoPtr& file);
    void existingItem(const FileInfoPtr& file);

private:
    void showTemplate(const std::string& kind);

    VisualStudioWorkspace& workspace_;
};
