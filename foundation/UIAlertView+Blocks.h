#pragma once

// Alerts that answer through blocks kept on the alert itself. Setting any block makes the
// alert's block holder its delegate, remembering (without owning) the delegate it had; each
// delegate call runs its block when one is set and then goes on to that previous delegate.
// The first-other-button question is answered by its block when set, else by the previous
// delegate, else yes.
//
// The blocks live as long as the alert. Main queue only, like the alerts themselves: setting
// or reading a block on another thread raises.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIAlertView.h"

using UIAlertViewTapBlock = std::function<void(UIAlertView& alertView, std::int64_t buttonIndex)>;
using UIAlertViewBlock = std::function<void(UIAlertView& alertView)>;
using UIAlertViewShouldEnableBlock = std::function<bool(UIAlertView& alertView)>;

// Shown at once: the cancel title first (index 0), then the other titles in order; the tap
// block, when given, hears the chosen index.
UIAlertViewPtr showWithTitle(const std::string& title, const std::string& message, UIAlertViewStyle style,
                             std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles,
                             UIAlertViewTapBlock tapBlock);
UIAlertViewPtr showWithTitle(const std::string& title, const std::string& message,
                             std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles,
                             UIAlertViewTapBlock tapBlock);

// A button was tapped.
UIAlertViewTapBlock tapBlock(const UIAlertView& alertView);
void setTapBlock(UIAlertView& alertView, UIAlertViewTapBlock block);
// The alert is about to close, and has closed, with that button.
UIAlertViewTapBlock willDismissBlock(const UIAlertView& alertView);
void setWillDismissBlock(UIAlertView& alertView, UIAlertViewTapBlock block);
UIAlertViewTapBlock didDismissBlock(const UIAlertView& alertView);
void setDidDismissBlock(UIAlertView& alertView, UIAlertViewTapBlock block);
// The alert is about to appear, and is on screen.
UIAlertViewBlock willPresentBlock(const UIAlertView& alertView);
void setWillPresentBlock(UIAlertView& alertView, UIAlertViewBlock block);
UIAlertViewBlock didPresentBlock(const UIAlertView& alertView);
void setDidPresentBlock(UIAlertView& alertView, UIAlertViewBlock block);
// The system cancelled the alert.
UIAlertViewBlock cancelBlock(const UIAlertView& alertView);
void setCancelBlock(UIAlertView& alertView, UIAlertViewBlock block);
// Whether the first button that is not the cancel button is enabled.
UIAlertViewShouldEnableBlock shouldEnableFirstOtherButtonBlock(const UIAlertView& alertView);
void setShouldEnableFirstOtherButtonBlock(UIAlertView& alertView, UIAlertViewShouldEnableBlock block);
