/*
 * Checks the names of entities and attributes, looks attributes up by scanning them in declaration
 * order, and makes records through the factory that the builder stored.
 */
#include "platform/store/NSEntityDescription.h"

#include <cctype>

#include "platform/foundation/NSException.h"

NSEntityDescription::NSEntityDescription(std::string name) : name_(std::move(name)) { validateName(name_, "entity"); }

void NSEntityDescription::validateName(const std::string& name, const char* what) {
    // Names become table and column names: letters, digits and underscores, not starting with
    // an underscore (the store's own names do).
    bool valid = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name) valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!valid) NSException::raise(NSInvalidArgumentException, std::string("Invalid ") + what + " name \"" + name + "\"");
}

// The pointer leads into attributes_, so adding a further attribute can invalidate it.
const NSAttributeDescription* NSEntityDescription::attributeNamed(std::string_view name) const {
    for (const auto& attribute : attributes_)
        if (attribute.name() == name) return &attribute;
    return nullptr;
}

std::optional<std::size_t> NSEntityDescription::indexOfAttribute(std::string_view name) const {
    for (std::size_t i = 0; i < attributes_.size(); ++i)
        if (attributes_[i].name() == name) return i;
    return std::nullopt;
}

// The factory is set by build(), and calling it earlier throws std::bad_function_call;
// shared_from_this needs the entity held by a shared_ptr.
NSManagedObjectPtr NSEntityDescription::instantiate() const { return factory_(shared_from_this()); }
