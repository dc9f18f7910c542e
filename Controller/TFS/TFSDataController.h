#pragma once

// The saved TFS servers: name, TFS URL, user and password (stored encrypted), every one
// required; two servers may share a name. A tap logs on to the server and opens its
// collections.

#include "Controller/Modules/ModuleServersDataController.h"

class TFSDataController : public ModuleServersDataController {
public:
    TFSDataController();
    std::string className() const override { return "TFSDataController"; }

    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    Array columnValues(std::uint64_t row) override;

protected:
    std::vector<std::string> validationMessages(const Server& server) override;
};
