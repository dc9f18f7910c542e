#pragma once

// The base of almost every view controller of the application: the theme applied when the
// view loads, the orientation it last laid itself out for kept current by the device's
// orientation notifications while it shows and caught up when it shows again (one hook,
// orientationChanged, for subclasses to lay themselves out again), rotation to all four
// orientations, and the status bar derived from the preferences and the bar colour.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/ui/UIViewController.h"

class Theme;

class OrietnationViewController : public UIViewController {
public:
    std::string className() const override { return "OrietnationViewController"; }

    // Observes the device, takes the interface orientation and the delegate's theme, and has
    // the theme style this controller.
    void viewDidLoad() override;
    // Listens again; a turn that came while it was hidden calls orientationChanged now, so the
    // view is laid out for the turned screen before it shows.
    void viewWillAppear(bool animated) override;
    // Stops listening until it appears again.
    void viewWillDisappear(bool animated) override;

    // Asks the device for orientation notifications and listens for them (once, however
    // often it is called).
    void addObservers();
    // Stops listening to every notification and tells the device it is done.
    void removeObservers();
    // A device turned to another screen orientation calls orientationChanged; unknown, face
    // up and face down say nothing about the layout and are ignored.
    void deviceOrientationDidChange();
    // Stores the device orientation (the screen's while the device lies flat). Subclasses lay
    // themselves out again and call this.
    virtual void orientationChanged();

    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(std::int64_t orientation) const { return true; }
    // Always shown on a notched iPhone; elsewhere shown when the statusbar preference is on.
    bool prefersStatusBarHidden() const override;
    // Dark content over a light bar colour (luminance above the single-precision 0.8).
    UIStatusBarStyle preferredStatusBarStyle() const override;

    // Orientation 1 (portrait) or 2 (upside down).
    bool isPortrait() const { return orientation_ == 1 || orientation_ == 2; }

    std::int64_t orientation() const { return orientation_; }
    void setOrientation(std::int64_t orientation) { orientation_ = orientation; }
    std::shared_ptr<Theme> currentStyle() const { return currentStyle_.lock(); }
    void setCurrentStyle(const std::shared_ptr<Theme>& style) { currentStyle_ = style; }

private:
    std::int64_t orientation_ = 0;
    std::weak_ptr<Theme> currentStyle_;
    bool observing_ = false;
};
