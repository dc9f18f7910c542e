/*
 * Passes Oracle's table design to the shared designer screen and overrides only the class name it
 * reports.
 */
#pragma once

// The Oracle table designer's screen.

#include <string>

#include "Controller/TableDesigner/TableDesignerViewController.h"

class OracleTableViewController : public TableDesignerViewController {
public:
    OracleTableViewController() : TableDesignerViewController(TableDesign::oracle()) {}
    std::string className() const override { return "OracleTableViewController"; }
};
