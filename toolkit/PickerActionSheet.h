#pragma once

// The phone's bottom sheet for a picker panel: shown in a window of its own (alert level),
// it slides the panel up from the bottom of the screen, to stand above the home indicator's
// strip (which it fills white), while the screen behind dims to black at half strength, and
// slides it away again, after which its window is released. Touches on the dimmed area do
// nothing.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

class PickerActionSheet;
class PickerActionSheetVC;
class UIBarButtonItem;
using PickerActionSheetPtr = std::shared_ptr<PickerActionSheet>;

class PickerActionSheet : public UIView {
public:
    static constexpr double kSlideDuration = 0.25;

    // The content is the picker panel.
    explicit PickerActionSheet(UIViewPtr view);
    static PickerActionSheetPtr initWithView(UIViewPtr view);

    std::string className() const override { return "PickerActionSheet"; }

    const UIViewPtr& view() const { return view_; }
    // White, under the content, with the content's frame.
    const UIViewPtr& bgView() const { return bgView_; }
    // From the start of the slide-in to the start of the slide-out.
    bool presented() const { return presented_; }

    // Makes the sheet's window key and visible and slides the content in.
    void showInContainerView();
    // The same; the item and flag are not used.
    void showFromBarButtonItem(UIBarButtonItem* item, bool animated);
    // Slides the content out; then the window goes. The index is not used.
    void dismissWithClickedButtonIndex(std::int64_t buttonIndex, bool animated);

    // The sheet covers the bounds and, below them, the content's height and the home
    // indicator's strip: it slides up by as much, so that the content stands above the strip.
    void configureFrameForBounds(CGRect bounds);
    void layoutSubviews() override;
    void showInContainerViewAnimated(bool animated);
    // The sheet's own window, made on first use; nullptr once destroyed.
    UIWindow* actionSheetWindow();
    PickerActionSheetVC* actionSheetContainer();
    void destroyWindow();

private:
    // The height of the home indicator's strip at the screen's bottom as the device is held.
    static double homeStrip();

    UIViewPtr view_;
    UIViewPtr bgView_;
    UIWindowPtr window_;
    bool presented_ = false;
};
