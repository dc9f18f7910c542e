#pragma once

// The keys the on-screen keyboard draws, chosen by the keyboard type of the field being typed
// into and by the device. A phone shows a number field its pad of twelve keys (with a point
// for a decimal pad, the dialling signs for a phone pad); a pad has no such pad and shows
// its digits and punctuation instead. Every other type shows the letters. The keys are only
// drawn: typing comes through the window.

#include <string>
#include <vector>

#include "platform/ui/DeviceProfile.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"

class UIResponder;

class UIKeyboardLayout : public UIView {
public:
    enum class Plan { Letters, Numbers, NumberPad, DecimalPad, PhonePad };

    struct Key {
        std::string label;  // "" for an empty place
        double width = 1;   // in widths of a letter key (of the pad's thirds on a number pad)
        bool dark = false;  // a function key (shift, 123, return, delete)
    };
    using Row = std::vector<Key>;

    using UIView::UIView;
    std::string className() const override { return "UIKeyboardLayout"; }

    // The plan for a keyboard type on a device of that idiom.
    static Plan planFor(UIKeyboardType type, UIUserInterfaceIdiom idiom);
    // The keyboard type of a responder that takes text; the default one for any other.
    static UIKeyboardType keyboardTypeOf(const UIResponder* responder);
    // The rows of a plan, top first.
    static std::vector<Row> rowsOf(Plan plan);

    Plan plan() const { return plan_; }
    // Redraws when the plan changes.
    void setPlan(Plan plan);
    std::vector<Row> rows() const { return rowsOf(plan_); }

    void drawRect(CGRect rect) override;

private:
    Plan plan_ = Plan::Letters;
};
