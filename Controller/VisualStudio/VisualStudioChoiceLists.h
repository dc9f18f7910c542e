#pragma once

// The workspace's choice lists (errors, references, assemblies, configurations): popups on a
// tablet, where a second list is pushed into the first one's stack, and pushed screens on a
// phone. Main queue only.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/UINavigationController.h"
#include "screens/ListSelectViewController.h"
#include "screens/ScreenData.h"

class BaseViewController;

class VisualStudioChoiceLists {
public:
    // The screen the lists are shown over and report to; it owns this object.
    explicit VisualStudioChoiceLists(BaseViewController& screen) : screen_(screen) {}

    // A choice list: fixed rows, or none to load its record's.
    ListSelectViewControllerPtr makeList(Array rows, ListSelectViewController::Handler handler, const std::string& image,
                                         ScreenDataPtr screen, const std::string& title);
    // The first list of a command: in a new popup stack on a tablet, pushed on a phone.
    void presentList(const ListSelectViewControllerPtr& list, CGSize contentSize);
    // A second list: pushed on the popup's stack on a tablet, on the screen's on a phone.
    void pushList(const ListSelectViewControllerPtr& list);
    // The list on screen: the top of the popup's stack on a tablet, of the screen's on a phone.
    UIViewControllerPtr listOnScreen() const;
    // The value of a column of a row of the list on screen; Nil when it has none.
    Value cellOnScreen(const Value& row, const char* column) const;

    const std::shared_ptr<UINavigationController>& selectorController() const { return selectorController_; }

private:
    BaseViewController& screen_;
    std::shared_ptr<UINavigationController> selectorController_;
};
