#pragma once

// The saved Windows machines: name, machine, user, password (stored encrypted) and domain,
// every one required, the name unique among the machines (letter case counts). A tap logs on
// to the machine's bridge service and opens its management menu.

#include "Controller/Modules/ModuleServersDataController.h"

class WindowsDataController : public ModuleServersDataController {
public:
    WindowsDataController();
    std::string className() const override { return "WindowsDataController"; }

    std::vector<std::string> columnHeaders() override;
    std::vector<double> columnWidths() override;
    Array columnValues(std::uint64_t row) override;

protected:
    std::vector<std::string> validationMessages(const Server& server) override;
};
