#pragma once

// A tile per sort order: one line, the column's caption and "Ascending" or "Descending".

#include "screens/FilterRowViewController.h"

class SortRowViewController : public GenericRowViewController {
public:
    std::string className() const override { return "SortRowViewController"; }

    void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) override;
    CGSize getRowSize() override { return FilterRowViewController::tileSize(*this, FilterRowViewController::lineHeight); }
    UIColor rowbackColor(std::uint64_t) override { return FilterRowViewController::tileColor(); }
};
