/*
 * Both factories end in the private constructor, which makes the browser the root controller and
 * keeps a reference to it here. The available actions are not stored in this class but read and
 * set on that browser. The bar colour is stored here and reaches the bar only in viewWillAppear.
 */
#pragma once

// A navigation controller holding one web browser with a Done button on the left of its bar,
// for presenting the browser modally.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UINavigationController.h"
#include "toolkit/WebBrowserController.h"

class ModalWebBrowserController;
using ModalWebBrowserControllerPtr = std::shared_ptr<ModalWebBrowserController>;

class ModalWebBrowserController : public UINavigationController {
public:
    static ModalWebBrowserControllerPtr initWithAddress(const std::string& address);
    static ModalWebBrowserControllerPtr initWithURL(std::optional<NSURL> url);

    std::string className() const override { return "ModalWebBrowserController"; }

    const WebBrowserControllerPtr& webViewController() const { return webViewController_; }
    const std::optional<UIColor>& barsTintColor() const { return barsTintColor_; }
    // Set it before presenting; while the controller is on screen, a new colour waits for the next
    // appearance.
    void setBarsTintColor(std::optional<UIColor> color) { barsTintColor_ = std::move(color); }
    std::uint64_t availableActions() const { return webViewController_->availableActions(); }
    void setAvailableActions(std::uint64_t actions) { webViewController_->setAvailableActions(actions); }

    void viewWillAppear(bool animated) override;

private:
    // Private because it adds no Done button; initWithURL does that.
    explicit ModalWebBrowserController(WebBrowserControllerPtr browser);

    WebBrowserControllerPtr webViewController_;
    std::optional<UIColor> barsTintColor_;
};
