/*
 * Builds and sizes the tiles of a grid and answers taps on their edit and delete buttons. Filling
 * a cell looks up each part by tag, makes it if absent and otherwise updates it, so one cell can
 * serve many rows. Row indexes are written into the tappable parts on each fill, and a button tap
 * reads its index back to select the row before running the data controller's action. Tile width
 * comes from the host's grid width, divided on a pad by a column count that is at least 1.
 */
#include "screens/GenericRowViewController.h"

#include "foundation/DeviceHelper.h"
#include "foundation/Preferences.h"
#include "foundation/ShownText.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIImage+Themed.h"
#include "platform/foundation/ActionTable.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "screens/MainCollectionViewController.h"
#include "toolkit/DisclosureView.h"
#include "toolkit/MetroImageView.h"
#include "toolkit/MetroLabel.h"
#include "toolkit/TilesButtonView.h"

namespace {

constexpr double tileHeight = 50;
constexpr double imageSide = 50;
constexpr double disclosureWidth = 50;
constexpr double buttonSide = 25;
// A tile of a dynamic grid is at least this wide.
constexpr float minimumTileWidth = 300;

}  // namespace

std::shared_ptr<MainCollectionViewController> GenericRowViewController::mainGridViewController() const {
    return std::dynamic_pointer_cast<MainCollectionViewController>(gridViewController());
}

// ----- Tile content -----

void GenericRowViewController::createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) {
    auto host = gridViewController();
    auto style = host ? host->currentStyle() : nullptr;
    // Without a host or a style the cell is left exactly as it was, old content included.
    if (!host || !style) return;
    if (contentView.backgroundColor() != std::optional<UIColor>(style->MetroRowBackColor()))
        contentView.setBackgroundColor(style->MetroRowBackColor());
    MenuGridDataPtr item = host->getMenuGridData(index);
    // A row without menu data still gets a tile, with an empty text and no image.
    if (!item) item = MenuGridData::initWithMenu("", "");
    const BaseDataControllerPtr& data = host->dataController();

    double x = 0;
    UIView* imageView = contentView.viewWithTag(imageTag);
    if (!item->Image.empty()) {
        if (!imageView) {
            auto made = std::make_shared<MetroImageView>(CGRectMake(0, 0, imageSide, imageSide));
            contentView.addSubview(made);
            imageView = made.get();
        }
        UIImagePtr image;
        // A ready image from the data controller wins, then an image name from it, then the item's
        // own Image. None of these is asked for when the item's Image is empty.
        if (std::optional<UIImagePtr> dynamic = data->getDynamicUIImage(index)) image = *dynamic;
        else image = themedimageNamed(data->getDynamicImage(index).value_or(item->Image));
        if (auto* picture = dynamic_cast<UIImageView*>(imageView)) picture->setImage(std::move(image));
        imageView->setHidden(false);
        // The text starts one point right of the picture, at 51; without a picture x stays 0 and
        // the text takes that space.
        x = imageSide + 1;
    } else if (imageView) {
        // A reused cell keeps no picture of the row it showed before.
        imageView->setHidden(true);
    }

    const bool disclosure = host->screen() && host->screen()->disclosure;
    // A 300 wide tile with both picture and disclosure leaves 300 - 51 - 50 = 199 for the text.
    const CGRect textFrame = CGRectMake(x, 0, cellSize.width - x - (disclosure ? disclosureWidth : 0), tileHeight);
    std::string text = shownText(item->Menu);
    if (auto* label = dynamic_cast<UILabel*>(contentView.viewWithTag(textTag))) {
        if (label->text() != text) label->setText(std::move(text));
        // The tile's width changes with the columns and the rotation.
        setFrameIfDifferent(*label, textFrame);
    } else {
        auto made = std::make_shared<MetroLabel>(textFrame);
        contentView.addSubview(made);
        made->setText(std::move(text));
    }

    if (disclosure) {
        const CGRect frame = CGRectMake(cellSize.width - disclosureWidth, 0, disclosureWidth, tileHeight);
        auto* control = dynamic_cast<DisclosureView*>(contentView.viewWithTag(disclosureTag));
        if (!control) {
            auto made = std::make_shared<DisclosureView>(frame);
            addTappable(contentView, made, "metrodisclosure", &GenericRowViewController::localtapOnDisclousure);
            control = made.get();
        } else {
            setFrameIfDifferent(*control, frame);
        }
        // Set on every fill, because a reused control still carries the index of the row it showed
        // before.
        control->setIndex(index);
        // Hidden while editing, since the delete button is placed over the same right-hand strip.
        control->setHidden(editing());
    }
    addTilesButtons(cellSize, contentView, index);
}

// Meant for a newly made view: its callers skip it for a view found by tag, which already has its
// recognizer and its place in the cell. Calling it again on the same view would add a second
// recognizer.
void GenericRowViewController::addTappable(UIView& contentView, const std::shared_ptr<UIImageView>& view, const std::string& image,
                                           void (GenericRowViewController::*action)(UIGestureRecognizer&)) {
    view->setImage(themedimageNamed(image));
    // The lambda captures only the action and receives the controller as an argument, so the view
    // holds no pointer to it. The cast is unchecked and needs that argument to be a
    // GenericRowViewController.
    addTapRecognizer(*view, [action](RowViewContoller& self, UIGestureRecognizer& recognizer) {
        (static_cast<GenericRowViewController&>(self).*action)(recognizer);
    });
    contentView.addSubview(view);
}

// ----- Tile buttons -----

void GenericRowViewController::addTilesButtons(CGSize cellSize, UIView& contentView, std::uint64_t index) {
    // Any nonzero value gives a delete button; bit 2 adds the edit button. So 1 means delete
    // alone, and 2 or 3 means both.
    if (tilesButtons() == 0) return;
    const bool offersEdit = (tilesButtons() & 2) != 0;
    if (!editing()) {
        // Outside editing the buttons are hidden rather than removed, so the next edit finds them
        // by tag and shows them again.
        hideTilesButton(deleteTag, contentView);
        if (offersEdit) hideTilesButton(editTag, contentView);
        return;
    }
    // In a 300 by 50 tile, delete stands at x 270 and y 12.5, 5 points from the right edge. Edit
    // stands at x 235 and ends at 260, leaving a gap of 10.
    double x = cellSize.width - 30;
    const double y = (cellSize.height - buttonSide) / 2;
    createTilesButton(CGRectMake(x, y, buttonSide, buttonSide), deleteTag, contentView, index);
    x -= 35;
    if (offersEdit) createTilesButton(CGRectMake(x, y, buttonSide, buttonSide), editTag, contentView, index);
}

TilesButtonView* GenericRowViewController::createTilesButton(CGRect frame, std::int64_t tag, UIView& contentView,
                                                             std::uint64_t index) {
    auto* button = dynamic_cast<TilesButtonView*>(contentView.viewWithTag(tag));
    if (!button) {
        auto made = std::make_shared<TilesButtonView>(frame);
        // The tag lets the next fill find this button instead of adding another, and tells the tap
        // handler whether to edit or remove.
        made->setTag(tag);
        addTappable(contentView, made, tag == editTag ? "editm" : "deletem", &GenericRowViewController::tapOnTilesButton);
        button = made.get();
    } else {
        setFrameIfDifferent(*button, frame);
    }
    button->setIndex(index);
    button->setHidden(false);
    return button;
}

void GenericRowViewController::hideTilesButton(std::int64_t tag, UIView& contentView) {
    if (UIView* button = contentView.viewWithTag(tag)) button->setHidden(true);
}

void GenericRowViewController::tapOnTilesButton(UIGestureRecognizer& recognizer) {
    auto* button = dynamic_cast<TilesButtonView*>(recognizer.view());
    auto host = gridViewController();
    // The index dates from the last fill of the cell, so it is checked against the rows shown now
    // before anything is selected.
    if (!button || !host || !isShownRow(button->index())) return;
    const auto row = std::int64_t(button->index());
    // The action works on the selected row: the tapped one.
    host->setSelectedRow(row);
    host->selectRow(row);
    const BaseDataControllerPtr data = host->dataController();
    performSelector(*data, button->tag() == editTag ? "edit:" : "remove:");
}

// ----- Sizes -----

float GenericRowViewController::gridWidth() {
    auto host = gridViewController();
    return host ? float(host->gridviewContentSize().size.width) : 0;
}

CGSize GenericRowViewController::getRowSize() {
    const float width = gridWidth();
    // A phone tile takes the grid width less 20, whatever column count the data controller asks
    // for.
    if (DeviceHelper::isIPHONE()) return {width - 20.0, tileHeight};
    const std::uint64_t columns = ipadcolumns();
    const auto spacing = double(getSpacing());
    // The gaps are the spacing between columns plus 30 for the sides, cut to a whole number. With
    // width 768, 2 columns and spacing 10 they are 40, and each tile is (768 - 40) / 2 = 364 wide.
    const auto gaps = std::int64_t(spacing * double(columns - 1) + 30);
    return {double(float((double(width) - double(gaps)) / double(columns))), tileHeight};
}

// Never returns 0, which the tile width relies on: it divides by this count and subtracts 1 from
// it unsigned.
std::uint64_t GenericRowViewController::ipadcolumns() {
    auto host = gridViewController();
    const std::uint64_t chosen = host && host->dataController() ? host->dataController()->ipadColumns() : 0;
    return chosen != 0 ? chosen : dynamicColumns();
}

// Starts from the width divided by 300 and steps down until the tiles and their margins fit. Width
// 1000 gives 3, as 900 + 60 fits. Width 920 also starts at 3, but 960 is too wide, so it drops to
// 2.
std::uint64_t GenericRowViewController::dynamicColumns() {
    const float width = gridWidth();
    // 30 for the two sides and 15 between neighbours: 30 for one column, 45 for two, 60 for three.
    auto margins = [](std::uint64_t n) { return 30.0f + 15.0f * float(n - 1); };
    std::uint64_t n = width < minimumTileWidth ? 1 : std::uint64_t(width / minimumTileWidth);
    if (width - margins(n) < minimumTileWidth) return 1;
    if (float(n) * minimumTileWidth + margins(n) <= width || n == 1) return n;
    while (n > 1) {
        --n;
        // The step down counts the margins twice, a stricter test than the first one: at width
        // 920, two columns need 600 + 90 = 690.
        if (float(n) * minimumTileWidth + 2 * margins(n) <= width) return n;
    }
    return 1;
}

// ----- The rest of the row view -----

UIColor GenericRowViewController::rowbackColor(std::uint64_t) {
    auto host = gridViewController();
    auto style = host ? host->currentStyle() : nullptr;
    return style ? style->MetroRowBackColor() : UIColor::whiteColor();
}

std::int64_t GenericRowViewController::pageSize() {
    const PreferencesPtr& preferences = QuorAppDelegate::ApplicationDelegate()->currentPreferences();
    const Value tiles = preferences ? preferences->tiles() : Value();
    const std::int64_t rows = tiles.isNone() ? 0 : tiles.intValue();
    // Absent preferences, an unset value and numbers below 1 all end as -1.
    return rows >= 1 ? rows : -1;
}

std::shared_ptr<UICollectionViewLayout> GenericRowViewController::collectionViewLayout() {
    if (!layout()) {
        auto flow = std::make_shared<UICollectionViewFlowLayout>();
        flow->setScrollDirection(UICollectionViewScrollDirection::Vertical);
        // The spacing is read only when the layout is made; a later change does not reach a layout
        // already stored.
        const auto spacing = double(getSpacing());
        flow->setSectionInset({spacing, spacing, spacing, spacing});
        setLayout(flow);
    }
    return layout();
}
