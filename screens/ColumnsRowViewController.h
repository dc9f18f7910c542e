#pragma once

// Rows drawn as a table: a header line pinned to the top with one caption per shown column,
// then one 30-point line per row with one cell per shown column, after an optional disclosure
// column and an optional row-image column (30 points each). This class draws the current
// bridge table of the screen's data controller; ModelColumnsRowViewController draws columns
// the data controller defines itself.
//
// A column whose name begins with "QDGUDP" is an image column: its cells name an image, drawn
// 30 by 30, and its width is never stretched. Text columns are as wide as their Length in
// sample letters (a statement's result's at least as wide as their headers) and together
// stretch to the view's width when they are narrower.
//
// Cells are reused: their parts are found again by tag (10000 the caption over the disclosure
// column, 2000 the disclosure control, 10001 the row image, column Order + 100 a column's
// cell) and changed only where they differ. Widths are measured once per load (clear drops
// them). Main queue only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/UIImage.h"
#include "screens/RowViewContoller.h"

class BaseDataController;
class MainCollectionViewController;
class RowHeaderLabel;

class ColumnsRowViewController : public RowViewContoller {
public:
    static constexpr const char* imageColumnPrefix = "QDGUDP";
    static constexpr double rowHeight = 30;
    // The disclosure and row-image columns, and the least width of an image column.
    static constexpr double markColumnWidth = 30;
    static constexpr std::int64_t disclosureHeaderTag = 10000;
    static constexpr std::int64_t disclosureTag = 2000;
    static constexpr std::int64_t rowImageTag = 10001;
    static constexpr std::int64_t columnTagBase = 100;
    // Longer columns are measured at this many letters: a column of a type without a practical
    // limit says a Length in the billions.
    static constexpr std::uint64_t longestSample = 256;
    // How far a header of one word may shrink to read whole over its column.
    static constexpr double smallestCaptionScale = 0.75;

    std::string className() const override { return "ColumnsRowViewController"; }

    static bool isImageColumn(const std::string& name);
    // The width rule: column Name -> width in points (a number) for the data controller's
    // table, measured in the theme's fonts and stretched to its screen's width. Image columns
    // are there hidden or not, hidden text columns are not. The report export sizes its
    // columns the same way.
    static Dictionary getColumnWidths(const BaseDataController& dataController);
    // The letters a text column of that Length is measured with.
    static std::string sampleText(std::uint64_t length);

    // The host as the grid screen.
    std::shared_ptr<MainCollectionViewController> mainGridViewController() const;

    // The row-image column's image from the data controller ("" when each row names its own;
    // std::nullopt: no such column), then the widths when they are not measured yet.
    virtual void initColumns();
    // Widths by column Name; std::nullopt until measured.
    const std::optional<Dictionary>& columnWidth() const { return columnWidth_; }
    void setColumnWidth(std::optional<Dictionary> widths) { columnWidth_ = std::move(widths); }
    std::optional<Dictionary> laidOutColumnWidths() const override { return columnWidth_; }
    const std::optional<std::string>& image() const { return image_; }

    void CreateHeader(UIView& header) override;
    void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) override;
    CGSize getRowSize() override;
    std::int64_t getSpacing() override { return 1; }
    void clear() override;
    // Alternating RowBackColor (even rows) and RowAlternateBackColor (odd rows).
    UIColor rowbackColor(std::uint64_t index) override;
    // The rows preference when it is at least 1, else every row.
    std::int64_t pageSize() override;
    // A GridFlowLayout, made once.
    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() override;

protected:
    // The data controller of the host; nullptr without one.
    std::shared_ptr<BaseDataController> dataController() const;
    bool hasDisclosure() const;
    void refreshImage();

    // The parts of headers and rows, each found again by tag, made when missing and shown;
    // frame and text change only where they differ. Each answers the x after it.
    double placeDisclosureHeader(UIView& header);
    RowHeaderLabel& placeHeaderLabel(UIView& header, std::int64_t tag, CGRect frame, const std::string& text,
                                     bool* made = nullptr);
    void paintRow(UIView& contentView, std::uint64_t index);
    double placeDisclosure(UIView& contentView, std::uint64_t index);
    void placeImage(UIView& contentView, std::int64_t tag, CGRect frame, UIImagePtr image);
    void placeText(UIView& contentView, std::int64_t tag, CGRect frame, const std::string& text);
    // The themed image of that name, made once per load; none for no name.
    UIImagePtr cellImage(const std::string& name);
    // Hides the parts a view still holds from columns it no longer shows.
    static void hideOthers(UIView& view, const std::set<std::int64_t>& shown);

    std::optional<std::string> image_;

private:
    std::optional<Dictionary> columnWidth_;
    // Themed images are drawn afresh on every request: the cells share one per name.
    std::map<std::string, UIImagePtr, std::less<>> images_;
};
