#pragma once

// Tiles without paging: the list choosers and the file browsers.

#include "screens/GenericRowViewController.h"

class ListSelectRowViewController : public GenericRowViewController {
public:
    std::string className() const override { return "ListSelectRowViewController"; }
    std::int64_t pageSize() override { return -1; }
};
