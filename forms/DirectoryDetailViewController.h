#pragma once

// The name of a new folder, or the new name of a file or folder (the remote file browser opens
// it with a title of its own). The row is anything with a `name`; the file browser's data
// controller creates or renames and then calls afterSave.

#include <string>

#include "forms/QuickDetailViewController.h"

class DirectoryDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "DirectoryDetailViewController"; }

    using QuickDetailViewController::createForm;
    // Titled "Create Folder".
    FormRootElementPtr createForm() override;
    FormRootElementPtr createFormWithTitle(const std::string& title) override;
    // The row's name becomes the typed one; the caller's data controller saves it and tells
    // the form.
    void Save(const Value& values, const std::shared_ptr<DetailForm>& sender) override;
    using QuickDetailViewController::Save;
    CGSize popupContentSize() const override { return {400, 200}; }
};
