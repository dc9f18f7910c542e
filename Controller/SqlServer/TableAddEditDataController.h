/*
 * Binds the shared table designer's data controller to the SQL Server design; beyond that it only
 * reports its own class name.
 */
#pragma once

// The SQL Server table designer's data controller.

#include <string>

#include "Controller/TableDesigner/TableDesignerDataController.h"

class TableAddEditDataController : public TableDesignerDataController {
public:
    TableAddEditDataController() : TableDesignerDataController(TableDesign::sqlServer()) {}
    std::string className() const override { return "TableAddEditDataController"; }
};
