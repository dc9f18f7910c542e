/*
 * Puts a picker in a table row and translates its questions into ones that carry the row's index
 * path. A call goes from the picker to the forwarder, on to the cell, and from there to the cell's
 * own data source or delegate. Without an index path or a data source the picker is told there are
 * no items. Nothing here loads the picker, so reloadData has to be called once the data source is
 * set and the row can be found.
 */
#include "toolkit/HorizontalPickerViewCell.h"

#include "platform/ui/UITableView.h"

// The picker holds its data source and delegate weakly; the cell cannot hand out a weak
// reference to itself while it is being made, so this object (owned by the cell) stands in.
class HorizontalPickerViewCell::Forwarder : public HorizontalPickerViewDataSource, public HorizontalPickerViewDelegate {
public:
    explicit Forwarder(HorizontalPickerViewCell* cell) : cell_(cell) {}
    // A plain pointer, cleared by the cell's destructor.
    HorizontalPickerViewCell* cell_;

    std::int64_t numberOfItemsInPickerView(HorizontalPickerView& picker) override {
        return cell_ ? cell_->numberOfItemsInPickerView(picker) : 0;
    }
    std::optional<std::string> titleForItem(HorizontalPickerView& picker, std::int64_t index) override {
        return cell_ ? cell_->titleForItem(picker, index) : std::nullopt;
    }
    void didSelectItem(HorizontalPickerView& picker, std::int64_t index) override {
        if (cell_) cell_->didSelectItem(picker, index);
    }
};

HorizontalPickerViewCell::HorizontalPickerViewCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                                   HorizontalPickerView::Colors colors)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    auto picker = std::make_shared<HorizontalPickerView>(CGRectMake(192, 8, 112, 30), std::move(colors));
    // The plain pointer stays valid because the cell's content view, given the picker below, keeps
    // it alive.
    pickerView_ = picker.get();
    forwarder_ = std::make_shared<Forwarder>(this);
    picker->setDelegate(forwarder_);
    picker->setDataSource(forwarder_);
    picker->setItemFont(UIFont::boldSystemFontOfSize(14));
    picker->setItemColor(UIColor::blackColor());
    contentView()->addSubview(picker);
}

// A picker call in progress may hold the forwarder beyond the cell's life; from here on it answers
// 0 items and no titles, and drops choices.
HorizontalPickerViewCell::~HorizontalPickerViewCell() { forwarder_->cell_ = nullptr; }

std::optional<NSIndexPath> HorizontalPickerViewCell::currentIndexPath() {
    if (!currentIndexPath_)
        if (auto table = dynamic_cast<UITableView*>(superview())) currentIndexPath_ = table->indexPathForCell(this);
    return currentIndexPath_;
}

std::int64_t HorizontalPickerViewCell::numberOfItemsInPickerView(HorizontalPickerView&) {
    auto source = dataSource_.lock();
    auto path = currentIndexPath();
    return source && path ? source->numberOfItemsInPickerViewAtIndexPath(*path) : 0;
}

std::optional<std::string> HorizontalPickerViewCell::titleForItem(HorizontalPickerView&, std::int64_t index) {
    // The cell always answers: a title its data source does not give is empty.
    auto source = dataSource_.lock();
    auto path = currentIndexPath();
    // An empty string, unlike std::nullopt, makes the picker overwrite the text a reused label
    // still carries.
    if (!source || !path) return std::string();
    return source->pickerViewAtIndexPathTitleForItem(*path, index).value_or("");
}

void HorizontalPickerViewCell::didSelectItem(HorizontalPickerView&, std::int64_t index) {
    auto delegate = delegate_.lock();
    auto path = currentIndexPath();
    if (delegate && path) delegate->pickerViewAtIndexPathDidSelectItem(*path, index);
}
