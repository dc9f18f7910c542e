/*
 * Gives the shared table designer screen the SQL Server design; its only other addition is the
 * reported class name.
 */
#pragma once

// The SQL Server table designer's screen.

#include <string>

#include "Controller/TableDesigner/TableDesignerViewController.h"

class TableViewController : public TableDesignerViewController {
public:
    TableViewController() : TableDesignerViewController(TableDesign::sqlServer()) {}
    std::string className() const override { return "TableViewController"; }
};
