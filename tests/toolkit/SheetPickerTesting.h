#pragma once

// Shared by the picker tests: a caller whose actions are found by name and recorded, and a
// screen with a button to open pickers from, on a chosen device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "tests/toolkit/ToolkitScreenTest.h"
#include "toolkit/AbstractSheetPicker.h"

// Answers "picked:origin:", "cancelled:" and "reset"; each call is kept with its argument.
class PickerCaller : public Object {
public:
    struct Call {
        std::string action;
        Value argument;
    };

    static const ActionTable& classActions() {
        static const ActionTable table = ActionTable::declare<PickerCaller>(Object::classActions())
                                             .action("picked:origin:", &PickerCaller::picked)
                                             .action("cancelled:", &PickerCaller::cancelled)
                                             .action("reset", &PickerCaller::reset);
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "PickerCaller"; }

    void picked(const Value& argument) { calls.push_back({"picked:origin:", argument}); }
    void cancelled(const Value& argument) { calls.push_back({"cancelled:", argument}); }
    void reset() { calls.push_back({"reset", Value()}); }

    std::vector<Call> calls;
};

class SheetPickerFixture : public ToolkitScreenTest {
protected:
    void start(const std::string& device) {
        startDriver(device);
        screen = std::make_shared<UIViewController>();
        screen->view()->setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
        origin = std::make_shared<UIButton>(CGRectMake(40, 120, 120, 40));
        origin->setTitle("Pick", UIControlStateNormal);
        screen->view()->addSubview(origin);
        driver->setRoot(screen);
        driver->settle();
    }
    Value originValue() const { return Value(std::static_pointer_cast<Object>(origin)); }
    // The panel's frame in window coordinates.
    CGRect panelFrame(const AbstractSheetPicker& picker) const {
        UIView* panel = picker.toolbar()->superview();
        return panel->convertRectToView(panel->bounds(), nullptr);
    }

    UIViewControllerPtr screen;
    std::shared_ptr<UIButton> origin;
    std::shared_ptr<PickerCaller> caller = std::make_shared<PickerCaller>();
};
