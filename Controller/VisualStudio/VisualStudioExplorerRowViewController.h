#pragma once

// The look of an explorer row: a tile with the row's image, its name and the disclosure that
// opens it, all of one level without paging. A reference opens nothing, so its row shows no
// disclosure.

#include "screens/GenericRowViewController.h"

class VisualStudioExplorerRowViewController : public GenericRowViewController {
public:
    std::string className() const override { return "VisualStudioExplorerRowViewController"; }

    void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) override;
    std::int64_t pageSize() override { return -1; }
};
