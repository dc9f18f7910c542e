#pragma once

// The plain label grid: 1,000 rows by 8 columns of labelled cells in a 1024x768 window. Each
// frame moves the content one screen, lets the collection view reuse its cells for the rows
// that came into view and draws the window. Cells are set up the way the screens do it: the
// label is found by tag on a reused cell.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

class PlainLabelGrid {
public:
    static constexpr std::int64_t rows = 1000;
    static constexpr std::int64_t columns = 8;

    PlainLabelGrid() {
        UIDevice::currentDevice().setProfile(*DeviceProfile::named("ipad"));
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->setItemSize({126, 44});
        layout->setMinimumInteritemSpacing(1);
        layout->setMinimumLineSpacing(1);
        auto screen = std::make_shared<UIViewController>();
        view_ = std::make_shared<UICollectionView>(CGRectMake(0, 0, 1024, 768), layout);
        view_->setBackgroundColor(UIColor::whiteColor());
        view_->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), "Cell");
        view_->setDataSource(source_);
        screen->view()->addSubview(view_);
        window_ = std::make_shared<UIWindow>();
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        view_->layoutIfNeeded();
        bottom_ = view_->maximumContentOffset().y;
    }

    // One screen further (back to the top at the end), laid out and drawn into the bitmap.
    void frame(Bitmap& bitmap) {
        y_ = y_ + 768 > bottom_ ? 0 : y_ + 768;
        view_->setContentOffset({0, y_});
        window_->layoutIfNeeded();
        CGContext context(bitmap);
        window_->render(context);
    }

private:
    class Source : public UICollectionViewDataSource {
    public:
        std::int64_t numberOfItemsInSection(UICollectionView&, std::int64_t) override { return rows * columns; }
        UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
            constexpr std::int64_t titleTag = 1;
            auto cell = view.dequeueReusableCellWithReuseIdentifier("Cell", path);
            auto label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(titleTag));
            if (!label) {
                cell->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));
                auto made = std::make_shared<UILabel>(CGRectMake(4, 4, 118, 36));
                made->setTag(titleTag);
                made->setFont(UIFont::systemFontOfSize(14));
                cell->contentView()->addSubview(made);
                label = made.get();
            }
            std::int64_t i = path.item();
            label->setText("R" + std::to_string(i / columns + 1) + " C" + std::to_string(i % columns + 1));
            return cell;
        }
    };

    std::shared_ptr<Source> source_ = std::make_shared<Source>();
    UICollectionViewPtr view_;
    UIWindowPtr window_;
    double bottom_ = 0;
    double y_ = 0;
};
