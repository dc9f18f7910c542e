/*
 * Draws a filter as a tile of four caption and value lines, coloured by the current theme.
 * createRow empties the content view, finds the filter behind the row and stacks the labels, while
 * getRowSize reserves the matching height. The static helpers take the row view or content view as
 * an argument and keep no state.
 */
#include "screens/FilterRowViewController.h"

#include "bridge/Filter.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "screens/CollectionViewController.h"

namespace {

constexpr double filterCaptionWidth = 75;
// One point past the caption's 75, leaving a thin gap; the value ends at 76 + 125 = 201.
constexpr double valueX = 76;
constexpr double valueWidth = 125;

}  // namespace

std::shared_ptr<UILabel> FilterRowViewController::tileLabel(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setTextAlignment(NSTextAlignment::Left);
    // Without a theme the label keeps its default colours and font, and still gets its text.
    if (auto theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) {
        label->setBackgroundColor(theme->RowLabelBackColor());
        label->setTextColor(theme->RowLabelForeColor());
        label->setFont(theme->RowLabelFont());
    }
    label->setText(text);
    return label;
}

Value FilterRowViewController::rowItem(const RowViewContoller& rowView, std::uint64_t index) {
    auto host = rowView.gridViewController();
    if (!host) return Value();
    // The object on the tile wins; the data controller's row is used only when there is no tile or
    // its Data is none.
    if (MenuGridDataPtr item = host->getMenuGridData(index); item && !item->Data.isNone()) return item->Data;
    return host->dataController() ? host->dataController()->getRowData(index) : Value();
}

void FilterRowViewController::clearTile(UIView& contentView) {
    // A copy of the list, since removing a view changes the content view's own subviews while the
    // loop runs.
    const std::vector<UIViewPtr> previous = contentView.subviews();
    for (const UIViewPtr& view : previous) view->removeFromSuperview();
    contentView.setBackgroundColor(tileColor());
}

void FilterRowViewController::createRow(UIView& contentView, std::uint64_t index, CGSize) {
    // Comes before the filter is looked up, so a row without one shows an empty tile and not the
    // labels drawn there before.
    clearTile(contentView);
    auto filter = rowObject<Filter>(*this, index);
    if (!filter) return;
    const std::pair<std::string, std::optional<std::string>> lines[] = {
        {"AndOr", filter->AndOr},
        {LocalizedStrings::Column(), filter->Header},
        {LocalizedStrings::Operator(), filter->Operator},
        {LocalizedStrings::Value(), filter->Value},
    };
    double y = 0;
    for (const auto& [caption, value] : lines) {
        contentView.addSubview(tileLabel(CGRectMake(0, y, filterCaptionWidth, lineHeight), caption));
        contentView.addSubview(tileLabel(CGRectMake(valueX, y, valueWidth, lineHeight), value.value_or("")));
        y += lineHeight;
    }
}

CGSize FilterRowViewController::tileSize(const RowViewContoller& rowView, double height) {
    auto host = rowView.gridViewController();
    const double width = host ? host->gridviewContentSize().size.width : 0;
    // On a phone one tile fills the width less 20: 375 gives 355. Elsewhere two share it less 45:
    // 768 gives 361.5 each. Without a host the width counts as 0 and the result is negative.
    return {DeviceHelper::isIPHONE() ? width - 20 : (width - 45) / 2, height};
}

// The 4 matches the number of lines in createRow; a line added there needs the height raised here,
// or it falls outside the tile.
CGSize FilterRowViewController::getRowSize() { return tileSize(*this, 4 * lineHeight); }

UIColor FilterRowViewController::rowbackColor(std::uint64_t) { return tileColor(); }

UIColor FilterRowViewController::tileColor() {
    auto theme = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    return theme ? theme->MetroRowBackColor() : UIColor::whiteColor();
}
