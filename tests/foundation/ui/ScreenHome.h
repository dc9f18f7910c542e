#pragma once

// A fresh home, preferences at their defaults, a fresh application delegate and a
// deterministic random source for the theme; each test makes its own UIDriver.

#include <gtest/gtest.h>

#include "foundation/MessageHelper.h"
#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/ui/UIAlertView.h"
#include "tests/platform/foundation/FreshHome.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/support/RunLoopTesting.h"

class ScreenHome : public FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        Preferences::registerDefaults();
        QuorAppDelegate::setApplicationDelegate(nullptr);
        MessageHelper::setPresenter(nullptr);
        MessageHelper::recorder().clear();
        Theme::setRandomSource([] { return 0L; });
    }
    void TearDown() override {
        // Alerts still on their way to the main queue land before the next test starts.
        RunLoop::main().runUntilIdle(waitCeiling());
        UIAlertView::discardAll();
        Theme::setRandomSource(nullptr);
        QuorAppDelegate::setApplicationDelegate(nullptr);
        FreshHome::TearDown();
    }

    std::shared_ptr<QuorAppDelegate> delegate() { return QuorAppDelegate::ApplicationDelegate(); }
    // The theme the start-up would make, installed on the delegate.
    ThemePtr installTheme() {
        auto theme = Theme::getDefaultTheme();
        delegate()->setCurrentStyle(theme);
        return theme;
    }
};
