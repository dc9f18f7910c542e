#pragma once

// A list of the unit-test tab: the test classes of an assembly, the methods of a class, or the
// results of a run. Every list of one tab carries the same test assembly.

#include <memory>
#include <string>

#include "foundation/FileInfo.h"
#include "screens/ListSelectViewController.h"

class UnitTestViewController;
using UnitTestViewControllerPtr = std::shared_ptr<UnitTestViewController>;

class UnitTestViewController : public ListSelectViewController {
public:
    std::string className() const override { return "UnitTestViewController"; }

    // The test assembly: its path on the machine, its name the tab's title.
    const FileInfoPtr& testContainer() const { return testContainer_; }
    void setTestContainer(FileInfoPtr file) { testContainer_ = std::move(file); }

private:
    FileInfoPtr testContainer_;
};
