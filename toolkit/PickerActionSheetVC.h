#pragma once

// The root view controller of a picker sheet's window: it holds the sheet and slides it in
// once its view is there. Its view is clear, so only the sheet shows over the screen.

#include "platform/ui/UIViewController.h"
#include "toolkit/PickerActionSheet.h"

class PickerActionSheetVC : public UIViewController {
public:
    std::string className() const override { return "PickerActionSheetVC"; }

    const PickerActionSheetPtr& actionSheet() const { return actionSheet_; }
    // A different sheet: one on screen slides out, the new one slides in.
    void setActionSheet(PickerActionSheetPtr actionSheet);
    // Slides the held sheet in when the view is loaded and the sheet is not shown yet.
    void presentActionSheetAnimated(bool animated);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // Whether the application's status bar is hidden.
    bool prefersStatusBarHidden() const override;

private:
    PickerActionSheetPtr actionSheet_;
};
