#pragma once

// A small horizontal strip showing one short text item at a time out of a list, centred in
// the strip. A swipe moves from item to item and always comes to rest on a whole item (the
// strip is a paging scroll view, one item a page); the delegate hears where a swipe came to
// rest, every time, and nothing about moves made by code. At most five item labels exist
// at once (the current item and two either side), reused as the strip scrolls.
//
// The look comes from the theme's bar colour (the background and the glass band) and its
// button title colour (the shading and the border), given when the picker is made.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

class HorizontalPickerView;
using HorizontalPickerViewPtr = std::shared_ptr<HorizontalPickerView>;

class HorizontalPickerViewDataSource {
public:
    virtual ~HorizontalPickerViewDataSource() = default;
    // 0 when not answered.
    virtual std::int64_t numberOfItemsInPickerView(HorizontalPickerView& pickerView) { return 0; }
    // std::nullopt when not answered: a label keeps the text it had.
    virtual std::optional<std::string> titleForItem(HorizontalPickerView& pickerView, std::int64_t index) {
        return std::nullopt;
    }
};

class HorizontalPickerViewDelegate {
public:
    virtual ~HorizontalPickerViewDelegate() = default;
    virtual void didSelectItem(HorizontalPickerView& pickerView, std::int64_t index) {}
};

class HorizontalPickerView : public UIView {
public:
    // The theme's colours the picker is drawn in.
    struct Colors {
        UIColor barColor;
        UIColor titleColor;
        // The default theme's: the "Blue" bar colour and white titles.
        static Colors defaults();
    };

    explicit HorizontalPickerView(CGRect frame, Colors colors = Colors::defaults());
    ~HorizontalPickerView() override;

    std::string className() const override { return "HorizontalPickerView"; }

    // Reads the data source again and starts over at item 0; the delegate is not told.
    void reloadData();
    std::int64_t itemCount() const { return itemCount_; }
    std::int64_t selectedItem() const { return currentIndex_; }
    // An index from 0 to below itemCount becomes the selection and is scrolled to without
    // animation; any other index (negative, too large, the not-found index) does nothing.
    // The delegate is not told.
    void setSelectedItem(std::int64_t index);
    // Scrolls to the item without changing the selection or telling the delegate; an index
    // outside the items does nothing.
    void selectItemAtIndex(std::int64_t index, bool animated);

    const UIFont& itemFont() const { return itemFont_; }
    void setItemFont(UIFont font);
    const UIColor& itemColor() const { return itemColor_; }
    void setItemColor(UIColor color);
    bool showGlass() const { return showGlass_; }
    void setShowGlass(bool show);
    UIEdgeInsets peekInset() const { return peekInset_; }
    // A different inset resizes the scrolling area and reloads (the selection returns to 0).
    void setPeekInset(UIEdgeInsets inset);

    std::weak_ptr<HorizontalPickerViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<HorizontalPickerViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<HorizontalPickerViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<HorizontalPickerViewDelegate> delegate) { delegate_ = std::move(delegate); }

    UIScrollView* contentView() const { return contentView_.get(); }
    const UIImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(UIImagePtr image) { backgroundImage_ = std::move(image); setNeedsDisplay(); }
    const UIImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(UIImagePtr image) { shadowImage_ = std::move(image); setNeedsDisplay(); }
    const UIImagePtr& glassImage() const { return glassImage_; }
    void setGlassImage(UIImagePtr image) { glassImage_ = std::move(image); setNeedsDisplay(); }

    // The item labels placed in the strip now, and those set aside for reuse.
    const std::set<std::shared_ptr<UILabel>>& visibleViews() const { return visibleViews_; }
    const std::set<std::shared_ptr<UILabel>>& recycledViews() const { return recycledViews_; }

    void drawRect(CGRect rect) override;
    UIView* hitTest(CGPoint point, UIEvent* event) override;

private:
    class ScrollDelegate;
    friend class ScrollDelegate;

    void setup();
    void tileViews();
    void configureView(UILabel& label, std::int64_t index);
    std::shared_ptr<UILabel> dequeueRecycledView();
    bool isDisplayingViewForIndex(std::int64_t index) const;
    std::int64_t indexOf(const UILabel& label) const;
    void scrollToIndex(std::int64_t index, bool animated);
    void determineCurrentItem();
    double itemWidth() const;

    std::int64_t itemCount_ = 0;
    std::int64_t currentIndex_ = 0;
    UIFont itemFont_;
    UIColor itemColor_;
    std::set<std::shared_ptr<UILabel>> visibleViews_;
    std::set<std::shared_ptr<UILabel>> recycledViews_;
    bool showGlass_ = false;
    UIEdgeInsets peekInset_;
    std::weak_ptr<HorizontalPickerViewDataSource> dataSource_;
    std::weak_ptr<HorizontalPickerViewDelegate> delegate_;
    std::shared_ptr<UIScrollView> contentView_;
    std::shared_ptr<ScrollDelegate> scrollDelegate_;
    UIImagePtr backgroundImage_;
    UIImagePtr shadowImage_;
    UIImagePtr glassImage_;
};
