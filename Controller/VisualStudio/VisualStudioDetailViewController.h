#pragma once

// The form of a saved Visual Studio machine: name, server, port and SSL of the machine's
// bridge, then the log-in. The password is stored encrypted: a typed password is encrypted
// once, and the stored text the field shows when the machine is edited again is kept as it is.

#include <string>

#include "forms/QuickDetailViewController.h"

class VisualStudioDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "VisualStudioDetailViewController"; }

    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override;
    // Encrypts a new or changed password, fills a missing port, copies the values into the
    // machine and answers the machine list's validation and save.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;
    CGSize popupContentSize() const override { return {600, 500}; }
};
