#pragma once

// The form of a saved TFS server: name and URL, then the log-in (user, password), then Save.

#include "Controller/Modules/ModuleServerDetailViewController.h"

class TFSDetailViewController : public ModuleServerDetailViewController {
public:
    std::string className() const override { return "TFSDetailViewController"; }

    FormRootElementPtr createForm() override;
    using QuickDetailViewController::createForm;
    CGSize popupContentSize() const override { return {600, 400}; }
};
