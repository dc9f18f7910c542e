#pragma once

// What the unit-test lists' data controller asks of the list it serves: the test assembly
// every list of the tab carries, and a further list of that assembly. Every list hands itself
// to its data controller as it makes it. Main queue only.

#include <string>

#include "foundation/FileInfo.h"
#include "screens/Parent.h"

class UnitTestList {
public:
    virtual ~UnitTestList() = default;

    // The test assembly: its path on the machine, its name the tab's title.
    virtual const FileInfoPtr& testContainer() const = 0;
    // A list of the record of that id on the node, of the same assembly, pushed on this list's
    // navigation stack; nothing off a stack.
    virtual void pushList(const ParentPtr& node, const std::string& screenId) = 0;
};
