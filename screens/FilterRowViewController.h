#pragma once

// A tile per filter condition: four caption and value lines (and/or, column, operator,
// value), drawn afresh for every row. Two tiles a line on a pad, one on a phone.

#include "platform/ui/UILabel.h"
#include "screens/GenericRowViewController.h"

class Filter;

class FilterRowViewController : public GenericRowViewController {
public:
    static constexpr double lineHeight = 30;

    std::string className() const override { return "FilterRowViewController"; }

    void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) override;
    CGSize getRowSize() override;
    UIColor rowbackColor(std::uint64_t index) override;

    // What the filter and sort tiles share: a label in their look, the size of a tile of that
    // height in the row view's host, the tile colour, a reused cell emptied and painted, and
    // the row's item data as an object of that class.
    static std::shared_ptr<UILabel> tileLabel(CGRect frame, const std::string& text);
    static CGSize tileSize(const RowViewContoller& rowView, double height);
    static UIColor tileColor();
    static void clearTile(UIView& contentView);
    template <class T>
    static std::shared_ptr<T> rowObject(const RowViewContoller& rowView, std::uint64_t index) {
        return rowItem(rowView, index).template asObjectOf<T>();
    }

private:
    // The Data of the row's tile, else the row itself.
    static Value rowItem(const RowViewContoller& rowView, std::uint64_t index);
};
