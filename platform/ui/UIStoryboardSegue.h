#pragma once

// One transition from a scene to another, named by its identifier: made when a controller
// performs it, handed to the source's prepareForSegue, then performed (a push onto the
// source's navigation controller; modal when it has none or the segue says so).

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class UIViewController;
using UIViewControllerPtr = std::shared_ptr<UIViewController>;

enum class UIStoryboardSegueKind { Push, Modal };

class UIStoryboardSegue : public Object {
public:
    UIStoryboardSegue(std::string identifier, UIViewControllerPtr source, UIViewControllerPtr destination,
                      UIStoryboardSegueKind kind = UIStoryboardSegueKind::Push);

    std::string className() const override { return "UIStoryboardSegue"; }

    const std::string& identifier() const { return identifier_; }
    const UIViewControllerPtr& sourceViewController() const { return source_; }
    const UIViewControllerPtr& destinationViewController() const { return destination_; }
    UIStoryboardSegueKind kind() const { return kind_; }

    virtual void perform();

private:
    std::string identifier_;
    UIViewControllerPtr source_;
    UIViewControllerPtr destination_;
    UIStoryboardSegueKind kind_;
};
