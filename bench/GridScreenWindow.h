#pragma once

// A grid screen of the application in a 1024x768 pad window, over a fresh home with the
// default look, and the frame the screen benchmarks time: move the content one screen (back to
// the top at the end), let the row view fill the cells that came into view, lay out and draw
// the window.

#include <cstdlib>
#include <initializer_list>
#include <span>
#include <memory>

#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "screens/MainCollectionViewController.h"
#include "screens/ScreenClasses.h"

class GridScreenWindow {
public:
    // A fresh home, the default look and the screen classes, once for the whole program.
    static void prepareApplication() {
        static bool prepared = false;
        if (prepared) return;
        prepared = true;
        char pattern[] = "/tmp/stelvane-bench-XXXXXX";
        setHomeDirectory(::mkdtemp(pattern));
        Preferences::registerDefaults();
        QuorAppDelegate::ApplicationDelegate()->setCurrentStyle(Theme::getDefaultTheme());
        registerScreenClasses();
    }

    // A screen "Tables" of those classes (registered by name first), with the disclosure and
    // those toolbar buttons, loaded and laid out.
    GridScreenWindow(const char* dataController, const char* rowView, std::initializer_list<std::uint32_t> buttons) {
        prepareApplication();
        auto screen = std::make_shared<ScreenData>();
        screen->id = "SCREEN_TABLES";
        screen->title = "Tables";
        screen->dataController = Class<BaseDataController>::named(dataController);
        screen->rowView = Class<RowViewContoller>::named(rowView);
        screen->buttonBits = BitManager::createButtonVector(std::span<const std::uint32_t>(buttons.begin(), buttons.size()));
        screen->disclosure = true;
        grid_ = std::make_shared<MainCollectionViewController>();
        grid_->setScreen(std::move(screen));
        window_ = std::make_shared<UIWindow>();
        window_->setRootViewController(std::make_shared<UINavigationController>(grid_));
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        grid_->gridCollectionView()->layoutIfNeeded();
    }

    std::uint64_t rows() const { return grid_->dataController()->count(); }

    void frame(Bitmap& bitmap) {
        UICollectionView& view = *grid_->gridCollectionView();
        const double page = view.bounds().size.height;
        const double bottom = view.maximumContentOffset().y;
        y_ = y_ + page > bottom ? 0 : y_ + page;
        view.setContentOffset({0, y_});
        window_->layoutIfNeeded();
        CGContext context(bitmap);
        window_->render(context);
    }

private:
    MainCollectionViewControllerPtr grid_;
    UIWindowPtr window_;
    double y_ = 0;
};
