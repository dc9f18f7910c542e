#pragma once

// The form of a saved Access database: its name and file path, then the user, the user's
// password and the database password (both kept encrypted), then Save. On a phone a save goes
// back to the list of databases, past the file browser the add went through.

#include <string>

#include "forms/QuickDetailViewController.h"

class AccessDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "AccessDetailViewController"; }

    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override;
    // Encrypts a new or changed password and database password, copies the values into the
    // record and answers the list's validation and save.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;
    // On a phone, back to the list of saved databases, which reloads.
    void afterSave() override;
    CGSize popupContentSize() const override { return {600, 430}; }
};
