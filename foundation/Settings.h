#pragma once

// One string of the user defaults.

#include <optional>
#include <string>
#include <string_view>

class Settings {
public:
    // The string stored under the key (a stored number as its text); nothing when the key is
    // missing or holds another kind of value.
    static std::optional<std::string> GetSettings(std::string_view key);
};
