#pragma once

// The grid screen as a class of its own for the result tables of a query; it does what every
// grid screen does.

#include <memory>
#include <string>

#include "screens/MainCollectionViewController.h"

class QueryResultViewController : public MainCollectionViewController {
public:
    std::string className() const override { return "QueryResultViewController"; }
};

using QueryResultViewControllerPtr = std::shared_ptr<QueryResultViewController>;
