#pragma once

// The SQL Server table designer's column form.

#include "Controller/TableDesigner/TableDesignerColumnDetailViewController.h"

class TableColumnDetailViewController : public TableDesignerColumnDetailViewController {
public:
    TableColumnDetailViewController() : TableDesignerColumnDetailViewController(TableDesign::sqlServer()) {}
};
