#pragma once

// The look's factories of its two themed controls.

#include <functional>
#include <string>
#include <vector>

#include "foundation/Theme.h"
#include "platform/ui/UIBarButtonItem.h"
#include "toolkit/SegmentedButton.h"

// A bar item whose custom view is a ThemedButton with the title; the action runs on
// touch-up-inside.
UIBarButtonItemPtr createBarButtonItemWithTitle(const Theme& theme, const std::string& title, std::function<void(UIControl&)> action);
// A SegmentedButton of the items; the action runs on value-changed.
std::shared_ptr<SegmentedButton> createSegmentedControlWithItems(const Theme& theme, std::vector<std::string> items,
                                                                 std::function<void(UIControl&)> action);
