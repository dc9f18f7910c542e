/*
 * Only hands the MySQL design to the shared designer screen and returns the name used for its
 * class and scene.
 */
#pragma once

// The MySQL table designer's screen.

#include <string>

#include "Controller/TableDesigner/TableDesignerViewController.h"

class MySqlTableViewController : public TableDesignerViewController {
public:
    MySqlTableViewController() : TableDesignerViewController(TableDesign::mySql()) {}
    std::string className() const override { return "MySqlTableViewController"; }
};
