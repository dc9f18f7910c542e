#pragma once

// The form of a saved Windows machine: name and machine, then the log-in (user, password,
// domain), then Save. A machine saved without a domain takes its machine name as the domain
// unless one is typed.

#include "Controller/Modules/ModuleServerDetailViewController.h"

class WindowsDetailViewController : public ModuleServerDetailViewController {
public:
    std::string className() const override { return "WindowsDetailViewController"; }

    FormRootElementPtr createForm() override;
    using QuickDetailViewController::createForm;

protected:
    void prepare(Server& server) override;
};
