/*
 * Only hands the MySQL design to the shared column form; the form's behaviour comes from the base
 * class.
 */
#pragma once

// The MySQL table designer's column form.

#include "Controller/TableDesigner/TableDesignerColumnDetailViewController.h"

class MySqlTableColumnDetailViewController : public TableDesignerColumnDetailViewController {
public:
    MySqlTableColumnDetailViewController() : TableDesignerColumnDetailViewController(TableDesign::mySql()) {}
};
