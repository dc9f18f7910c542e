/*
 * Records the language variables and the bundle's folder on construction and puts them back on
 * destruction.
 */
#include "tests/support/SavedLanguage.h"

#include <cstdlib>

#include "platform/foundation/NSBundle.h"

SavedLanguage::SavedLanguage() : resources_(NSBundle::mainBundle().resourcePath()) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // nullopt marks a variable that was unset, as distinct from one set to an empty text, so
        // each returns to its own state.
        variables_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
}

SavedLanguage::~SavedLanguage() {
    for (const auto& [name, value] : variables_) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    NSBundle::mainBundle().setResourcePath(resources_);
}
