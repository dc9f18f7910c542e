#pragma once

// A new directory user while its form is open: the four texts of the create call. Nothing of
// it is stored on the device; the password stays plain text only in memory and leaves the
// device encrypted under the per-server token.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

class WindowsUser;
using WindowsUserPtr = std::shared_ptr<WindowsUser>;

class WindowsUser : public Object {
public:
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }
    std::string className() const override { return "WindowsUser"; }

    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> logonName;
    std::optional<std::string> password;
};
