#pragma once

// A form filled from a JSON document at a URL: it loads the document when its view loads
// (covering itself with the loading overlay meanwhile) and binds the form to it. A transfer
// error shows one alert and empties the form; a document that is not JSON leaves it as it was.

#include <optional>
#include <string>

#include "forms/FormDialogController.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class FormDialogWebController : public FormDialogController {
public:
    std::string className() const override { return "FormDialogWebController"; }

    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }

    // The root's object, when a string, is the URL unless one was set.
    void viewDidLoad() override;
    void reload();
    void presentResult(const Bytes& data);
    void presentError(const NSError& error);

private:
    std::optional<std::string> url_;
};
