#pragma once

// The Query Studio screen, as far as its query back ends use it: the text and title of the
// tab on show, its place in the navigation chain, and itself as the delegate of the calls
// they send and of the query file dialogs they open. The tabs, the editor and the showing of
// replies are the studio's own, in the classes that build on this one.

#include <optional>
#include <string>

#include "screens/BaseViewController.h"
#include "screens/FileBrowserProtocol.h"

class QueryStudioViewController : public BaseViewController, public FileBrowserProtocol {
public:
    std::string className() const override { return "QueryStudioViewController"; }

    // The SQL text of the tab on show; std::nullopt when there is none.
    virtual std::optional<std::string> currentQuery() const = 0;
    // The title of the tab on show; std::nullopt when there is none.
    virtual std::optional<std::string> currentTabTitle() const = 0;
};
