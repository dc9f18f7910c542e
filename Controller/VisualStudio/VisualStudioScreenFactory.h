#pragma once

// The screens of the Visual Studio module: the workspace screen's own record and the lists it
// opens (solution explorer, reference and configuration pickers, error list, unit tests,
// object browser). The workspace asks for its lists with no parent; the screen registry
// hands it every id asked for under a Visual Studio screen.

#include <memory>
#include <string>

#include "screens/Parent.h"
#include "screens/VisualStudioBridgeScreenData.h"

class VisualStudioScreenFactory {
public:
    VisualStudioScreenFactory() = delete;

    // A new record for the id; an id the module does not know gives one holding only its
    // id, application and the parent's next segue (none without a parent).
    static std::shared_ptr<VisualStudioBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
