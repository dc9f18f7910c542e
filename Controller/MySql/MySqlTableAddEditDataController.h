/*
 * Adds no behaviour to the shared designer: it only supplies the MySQL design and the name the
 * class is registered under.
 */
#pragma once

// The MySQL table designer's data controller.

#include <string>

#include "Controller/TableDesigner/TableDesignerDataController.h"

class MySqlTableAddEditDataController : public TableDesignerDataController {
public:
    MySqlTableAddEditDataController() : TableDesignerDataController(TableDesign::mySql()) {}
    std::string className() const override { return "MySqlTableAddEditDataController"; }
};
