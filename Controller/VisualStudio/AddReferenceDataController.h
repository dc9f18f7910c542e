#pragma once

// The pick lists the workspace shows while adding a reference (projects of the solution,
// assemblies of the global assembly cache), choosing a build configuration and going to an
// error: it loads the list's record and hands the chosen row, with its index, to the handler
// the workspace gave the list.

#include <memory>

#include "screens/ListChoices.h"
#include "screens/TableDataController.h"

class AddReferenceDataController : public TableDataController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "AddReferenceDataController"; }

    // What the workspace gave the list, as the list offers it; nullptr on another screen.
    std::shared_ptr<ListChoices> listChoices() const;

    // The list's own bridge parameters.
    Value getReferenceParameters();
    void tapOnDisclosure(std::uint64_t row) override;
    // The tile with the list's image.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
};
