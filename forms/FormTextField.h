#pragma once

// The text field of entry rows: while it is not being edited it can draw a fixed prefix and
// suffix around its text (a unit, a currency sign).

#include <string>

#include "platform/ui/UITextField.h"

class FormTextField : public UITextField {
public:
    explicit FormTextField(CGRect frame = CGRectZero) : UITextField(frame) {}

    std::string className() const override { return "FormTextField"; }

    const std::string& prefix() const { return prefix_; }
    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); setNeedsDisplay(); }
    const std::string& suffix() const { return suffix_; }
    void setSuffix(std::string suffix) { suffix_ = std::move(suffix); setNeedsDisplay(); }

    void drawRect(CGRect rect) override;

private:
    std::string prefix_;
    std::string suffix_;
};
