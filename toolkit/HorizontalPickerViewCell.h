#pragma once

// A table cell hosting one horizontal picker (on the right of the row) and answering the
// picker's questions by asking its own data source and delegate with the cell's index path,
// so that one object can serve the pickers of many rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UITableViewCell.h"
#include "toolkit/HorizontalPickerView.h"

class HorizontalPickerViewCellDataSource {
public:
    virtual ~HorizontalPickerViewCellDataSource() = default;
    virtual std::int64_t numberOfItemsInPickerViewAtIndexPath(const NSIndexPath& indexPath) { return 0; }
    virtual std::optional<std::string> pickerViewAtIndexPathTitleForItem(const NSIndexPath& indexPath, std::int64_t index) {
        return std::nullopt;
    }
};

class HorizontalPickerViewCellDelegate {
public:
    virtual ~HorizontalPickerViewCellDelegate() = default;
    virtual void pickerViewAtIndexPathDidSelectItem(const NSIndexPath& indexPath, std::int64_t index) {}
};

class HorizontalPickerViewCell : public UITableViewCell,
                                 public HorizontalPickerViewDataSource,
                                 public HorizontalPickerViewDelegate {
public:
    explicit HorizontalPickerViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default,
                                      std::string reuseIdentifier = {},
                                      HorizontalPickerView::Colors colors = HorizontalPickerView::Colors::defaults());
    ~HorizontalPickerViewCell() override;

    std::string className() const override { return "HorizontalPickerViewCell"; }

    // The hosted picker; the cell's view tree owns it.
    HorizontalPickerView* pickerView() const { return pickerView_; }
    std::weak_ptr<HorizontalPickerViewCellDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<HorizontalPickerViewCellDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<HorizontalPickerViewCellDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<HorizontalPickerViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // The row of the cell: asked of the table the first time, then kept until the owner
    // sets another (when the cell is given another row).
    std::optional<NSIndexPath> currentIndexPath();
    void setCurrentIndexPath(std::optional<NSIndexPath> indexPath) { currentIndexPath_ = indexPath; }

    void reloadData() { pickerView_->reloadData(); }
    void selectItemAtIndex(std::int64_t index, bool animated) { pickerView_->selectItemAtIndex(index, animated); }
    std::int64_t selectedItem() const { return pickerView_->selectedItem(); }
    bool showGlass() const { return pickerView_->showGlass(); }
    void setShowGlass(bool show) { pickerView_->setShowGlass(show); }
    UIEdgeInsets peekInset() const { return pickerView_->peekInset(); }
    void setPeekInset(UIEdgeInsets inset) { pickerView_->setPeekInset(inset); }

    // What the picker asks, answered for the cell's row.
    std::int64_t numberOfItemsInPickerView(HorizontalPickerView& pickerView) override;
    std::optional<std::string> titleForItem(HorizontalPickerView& pickerView, std::int64_t index) override;
    void didSelectItem(HorizontalPickerView& pickerView, std::int64_t index) override;

private:
    class Forwarder;

    HorizontalPickerView* pickerView_ = nullptr;
    std::shared_ptr<Forwarder> forwarder_;
    std::weak_ptr<HorizontalPickerViewCellDataSource> dataSource_;
    std::weak_ptr<HorizontalPickerViewCellDelegate> delegate_;
    std::optional<NSIndexPath> currentIndexPath_;
};
