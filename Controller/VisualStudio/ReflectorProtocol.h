#pragma once

// What the object browser asks of the workspace: the decompiled source of a member, shown in
// a read-only source tab.

#include <string>

class ReflectorProtocol {
public:
    virtual ~ReflectorProtocol() = default;
    virtual void decompile(const std::string& memberId, const std::string& assemblyId) = 0;
};
