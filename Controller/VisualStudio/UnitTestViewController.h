#pragma once

// A list of the unit-test tab: the test classes of an assembly, the methods of a class, or the
// results of a run. Every list of one tab carries the same test assembly.

#include <memory>
#include <string>

#include "Controller/VisualStudio/UnitTestList.h"
#include "foundation/FileInfo.h"
#include "screens/ListSelectViewController.h"

class UnitTestViewController;
using UnitTestViewControllerPtr = std::shared_ptr<UnitTestViewController>;

class UnitTestViewController : public ListSelectViewController, public UnitTestList {
public:
    std::string className() const override { return "UnitTestViewController"; }

    // The data controller is handed the list.
    void initProperties() override;

    const FileInfoPtr& testContainer() const override { return testContainer_; }
    void setTestContainer(FileInfoPtr file) { testContainer_ = std::move(file); }
    void pushList(const ParentPtr& node, const std::string& screenId) override;

private:
    FileInfoPtr testContainer_;
};
