#pragma once

// What the object browser's data controller asks of the level it serves: the opened
// assembly's handle, the workspace that shows decompiled members, and a deeper level for a
// row with children. Every level hands itself to its data controller as it makes it. Main
// queue only.

#include <memory>
#include <string>

#include "Controller/VisualStudio/ReflectorProtocol.h"
#include "platform/foundation/Value.h"

class ReflectorLevel {
public:
    virtual ~ReflectorLevel() = default;

    // The machine's handle of the opened assembly.
    virtual const std::string& assemblyId() const = 0;
    // The workspace, which opens decompiled members.
    virtual std::shared_ptr<ReflectorProtocol> delegate() const = 0;
    // The row as a deeper level of the same browser, pushed on this level's navigation stack;
    // nothing off a stack.
    virtual void openRow(const Value& row) = 0;
};
