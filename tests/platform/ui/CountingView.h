#pragma once

#include "platform/ui/UIView.h"

// A view that counts its layouts.
class CountingView : public UIView {
public:
    using UIView::UIView;
    void layoutSubviews() override { ++layouts; }
    int layouts = 0;
};
