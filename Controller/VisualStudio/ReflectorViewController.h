#pragma once

// One level of the object browser: the namespaces, types or members of an opened assembly
// ("GetReflectionChilds"), a list on the navigation controller of its workspace tab. Every level
// of one browser carries the same assembly and workspace.

#include <memory>
#include <string>

#include "Controller/VisualStudio/ReflectorLevel.h"
#include "Controller/VisualStudio/ReflectorProtocol.h"
#include "foundation/FileInfo.h"
#include "screens/ListSelectViewController.h"

class ReflectorViewController;
using ReflectorViewControllerPtr = std::shared_ptr<ReflectorViewController>;

class ReflectorViewController : public ListSelectViewController, public ReflectorLevel {
public:
    std::string className() const override { return "ReflectorViewController"; }

    // The data controller is handed the level.
    void initProperties() override;

    // The assembly; its name titles the tab.
    const FileInfoPtr& fileInfo() const { return fileInfo_; }
    void setFileInfo(FileInfoPtr file) { fileInfo_ = std::move(file); }
    const std::string& assemblyId() const override { return assemblyId_; }
    void setAssemblyId(std::string id) { assemblyId_ = std::move(id); }
    // Not owned.
    std::shared_ptr<ReflectorProtocol> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ReflectorProtocol> delegate) { delegate_ = std::move(delegate); }
    // A level of the "SCREEN_VISUALSTUDIO_REFLECTOR_ID" record whose node carries the row,
    // whatever the grid has selected.
    void openRow(const Value& row) override;

private:
    FileInfoPtr fileInfo_;
    std::string assemblyId_;
    std::weak_ptr<ReflectorProtocol> delegate_;
};
