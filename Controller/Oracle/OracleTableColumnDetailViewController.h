/*
 * Hands Oracle's table design to the shared column form and adds or overrides no other member.
 */
#pragma once

// The Oracle table designer's column form.

#include "Controller/TableDesigner/TableDesignerColumnDetailViewController.h"

class OracleTableColumnDetailViewController : public TableDesignerColumnDetailViewController {
public:
    OracleTableColumnDetailViewController() : TableDesignerColumnDetailViewController(TableDesign::oracle()) {}
};
