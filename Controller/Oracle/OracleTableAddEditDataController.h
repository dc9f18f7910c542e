/*
 * Binds the shared table designer's data controller to Oracle's design and overrides only the
 * class name; the rest is inherited.
 */
#pragma once

// The Oracle table designer's data controller.

#include <string>

#include "Controller/TableDesigner/TableDesignerDataController.h"

class OracleTableAddEditDataController : public TableDesignerDataController {
public:
    OracleTableAddEditDataController() : TableDesignerDataController(TableDesign::oracle()) {}
    std::string className() const override { return "OracleTableAddEditDataController"; }
};
