#pragma once

// The bridge column grid without paging: the remote file browser's column view.

#include "screens/ColumnsRowViewController.h"

class ListSelectColumnsRowViewController : public ColumnsRowViewController {
public:
    std::string className() const override { return "ListSelectColumnsRowViewController"; }
    std::int64_t pageSize() override { return -1; }
};
