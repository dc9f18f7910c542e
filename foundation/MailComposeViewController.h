#pragma once

// The mail composer MailHelper presents, wearing the current look: its navigation bar takes the
// theme's colours when its view loads, and the status bar over it follows the bar colour. The
// look is read when asked, so a composer follows the theme current at that moment.

#include <memory>
#include <string>

#include "platform/services/MFMailComposeViewController.h"

class MailComposeViewController : public MFMailComposeViewController {
public:
    std::string className() const override { return "MailComposeViewController"; }

    void viewDidLoad() override;
    UIStatusBarStyle preferredStatusBarStyle() const override;
};

using MailComposeViewControllerPtr = std::shared_ptr<MailComposeViewController>;
