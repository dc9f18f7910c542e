#pragma once

// Wheels of rows side by side, one selected row per wheel (component): a vertical drag on a
// wheel turns it by whole rows, a tap on a row above or below the middle turns it there;
// the delegate hears of every row the person settles on. Rows and titles come from the
// data source and the delegate; code selects without telling the delegate. A delegate that
// gives a view for a row has that view drawn in the row's place instead of the title.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual std::int64_t numberOfComponentsInPickerView(UIPickerView& pickerView) = 0;
    virtual std::int64_t numberOfRowsInComponent(UIPickerView& pickerView, std::int64_t component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) {
        return std::nullopt;
    }
    // The view to draw for a row, sized to the row; `reusingView` is the one given last time
    // for that row (nullptr the first time). nullptr: the title is drawn.
    virtual std::shared_ptr<UIView> viewForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component,
                                               std::shared_ptr<UIView> reusingView) {
        return nullptr;
    }
    virtual std::optional<double> widthForComponent(UIPickerView& pickerView, std::int64_t component) { return std::nullopt; }
    virtual std::optional<double> rowHeightForComponent(UIPickerView& pickerView, std::int64_t component) { return std::nullopt; }
    virtual void didSelectRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) {}
};

class UIPickerView : public UIView {
public:
    explicit UIPickerView(CGRect frame = CGRectMake(0, 0, 320, 216));

    std::string className() const override { return "UIPickerView"; }

    std::weak_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<UIPickerViewDataSource> dataSource);
    std::weak_ptr<UIPickerViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIPickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; setNeedsDisplay(); }

    std::int64_t numberOfComponents();
    std::int64_t numberOfRowsInComponent(std::int64_t component);
    // Asks the data source again; selections stay where the rows still exist.
    void reloadAllComponents();
    void reloadComponent(std::int64_t component);
    // Clamped to the rows there are.
    void selectRow(std::int64_t row, std::int64_t component, bool animated = false);
    // -1 when the component has no rows.
    std::int64_t selectedRowInComponent(std::int64_t component);
    CGSize rowSizeForComponent(std::int64_t component);
    // The part of the bounds the columns share: inside the screen's safe area (clear of a
    // notched screen's corners and of its home indicator). Columns narrower together than it
    // stand in its middle; the selected rows are level with its middle.
    CGRect columnsArea() const;
    // Where a component's column stands in the view (CGRectZero outside the components).
    CGRect componentRect(std::int64_t component);
    // The title the wheel shows for a row ("" when the delegate gives none).
    std::string titleForRow(std::int64_t row, std::int64_t component);
    // The view the delegate gives for a row, sized to the row; nullptr when it gives none.
    UIViewPtr viewForRow(std::int64_t row, std::int64_t component);

    void drawRect(CGRect rect) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;
    // The selected titles, for finders.
    std::string accessibilityLabel() const override;

private:
    void load();
    // The component under an x of the view, or -1.
    std::int64_t componentAt(double x);
    double rowHeight(std::int64_t component);

    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    bool showsSelectionIndicator_ = true;
    bool loaded_ = false;
    std::vector<std::int64_t> rows_;
    std::vector<std::int64_t> selected_;
    // The delegate's row views by component and row, handed back to it for reuse.
    std::map<std::pair<std::int64_t, std::int64_t>, UIViewPtr> rowViews_;
    // A drag in progress: its wheel, where it began and by how much it turned.
    std::int64_t trackingComponent_ = -1;
    double trackingStartY_ = 0;
    double trackingOffset_ = 0;
    bool trackingMoved_ = false;
};
