#pragma once

// The form of a new directory user: first, last and logon name and the password, then Save.
// The users list checks the user and creates it; the form closes when the bridge has.

#include "forms/QuickDetailViewController.h"

class WindowsUserDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "WindowsUserDetailViewController"; }

    FormRootElementPtr createForm() override;
    using QuickDetailViewController::createForm;
    // The values into the user, handed to the list with this form as sender.
    void Save(const Value& values, const std::shared_ptr<DetailForm>& sender) override;
    using QuickDetailViewController::Save;
};
