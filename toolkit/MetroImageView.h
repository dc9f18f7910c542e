#pragma once

// A tile's image (tag 4000); the row view sets the image.

#include <cstdint>

#include "platform/ui/UIImageView.h"

class MetroImageView : public UIImageView {
public:
    explicit MetroImageView(CGRect frame = CGRectZero);
    std::string className() const override { return "MetroImageView"; }
};
