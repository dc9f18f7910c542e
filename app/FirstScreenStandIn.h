#pragma once

// Stands in for the grid screen that the screen framework will put first: it asks the
// application delegate for "SCREEN_BRIDGE" and shows that screen's title and toolbar, whose
// buttons go to a plain data controller, over an empty screen in the current theme. The
// screen framework replaces it.

#include <memory>
#include <string>

#include "platform/ui/UIViewController.h"
#include "screens/BaseDataController.h"
#include "screens/ScreenData.h"
#include "screens/ToolBar.h"

class FirstScreenStandIn : public UIViewController {
public:
    std::string className() const override { return "FirstScreenStandIn"; }

    // The description the delegate answered for "SCREEN_BRIDGE"; nil without a registry.
    const ScreenDataPtr& screen() const { return screen_; }
    // What the toolbar's buttons talk to.
    const BaseDataControllerPtr& dataController() const { return dataController_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    ScreenDataPtr screen_;
    BaseDataControllerPtr dataController_;
    ToolBarPtr toolBar_;
};
