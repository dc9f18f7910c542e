#pragma once

// A tile's edit or delete button; the row view tags it and sets the image and the tap.

#include <cstdint>

#include "platform/ui/UIImageView.h"

class TilesButtonView : public UIImageView {
public:
    explicit TilesButtonView(CGRect frame = CGRectZero);
    std::string className() const override { return "TilesButtonView"; }

    std::uint64_t index() const { return index_; }
    void setIndex(std::uint64_t index) { index_ = index; }

private:
    std::uint64_t index_ = 0;
};
