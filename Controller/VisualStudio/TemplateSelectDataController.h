#pragma once

// A list of project or item templates to pick from in a ListSelectViewController: opening a
// row hands it, with its index, to the list's handler. Nothing shows it at present (templates
// are picked in the machine's file browser); it stays for a record that lists templates.

#include <memory>

#include "screens/ListChoices.h"
#include "screens/TableDataController.h"

class TemplateSelectDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "TemplateSelectDataController"; }

    // What the list showing the rows was given, as it offers it; nullptr on another screen.
    std::shared_ptr<ListChoices> listChoices() const;
    void tapOnDisclosure(std::uint64_t row) override;
    // The list's own rows.
    Value projectTemplateParameters();
};
