#pragma once

// A row's disclosure image (tag 2000); the row view sets the image and the tap.

#include <cstdint>

#include "platform/ui/UIImageView.h"

class DisclosureView : public UIImageView {
public:
    explicit DisclosureView(CGRect frame = CGRectZero);
    std::string className() const override { return "DisclosureView"; }

    std::uint64_t index() const { return index_; }
    void setIndex(std::uint64_t index) { index_ = index; }

private:
    std::uint64_t index_ = 0;
};
