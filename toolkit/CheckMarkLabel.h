#pragma once

// A tick box drawn as text (tag 5000); empty until it is first set.

#include <cstdint>

#include "platform/ui/UILabel.h"

class CheckMarkLabel : public UILabel {
public:
    explicit CheckMarkLabel(CGRect frame = CGRectZero);
    std::string className() const override { return "CheckMarkLabel"; }

    bool checked() const { return checked_; }
    void setChecked(bool checked);
    std::uint64_t index() const { return index_; }
    void setIndex(std::uint64_t index) { index_ = index; }

private:
    bool checked_ = false;
    std::uint64_t index_ = 0;
};
