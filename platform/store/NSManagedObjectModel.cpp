/*
 * Validates a model as it is built, fingerprints its schema, and looks up entities and fetch
 * request templates by name. The constructor does the checking and hashing, so lookups can rely on
 * entity names being unique. Templates are added afterwards, stay out of the hash and are handed
 * out as copies.
 */
#include "platform/store/NSManagedObjectModel.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/NSException.h"

namespace {

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Two hex digits and the NUL that snprintf appends. The zero padding turns byte 10 into "0a",
    // so the 32 digest bytes give 64 characters.
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

}  // namespace

NSManagedObjectModel::NSManagedObjectModel(std::string name, std::int64_t versionNumber,
                                           std::vector<std::shared_ptr<const NSEntityDescription>> entities)
    : name_(std::move(name)), versionNumber_(versionNumber), entities_(std::move(entities)) {
    std::vector<std::string> lines;
    for (const auto& entity : entities_) {
        if (std::count_if(entities_.begin(), entities_.end(), [&](const auto& e) { return e->name() == entity->name(); }) > 1)
            NSException::raise(NSInvalidArgumentException, "Duplicate entity \"" + entity->name() + "\"");
        std::vector<std::string> attributes;
        for (const auto& attribute : entity->attributes()) {
            // Looking the name up must lead back to this attribute's own position, found by
            // pointer subtraction; landing on a different index means the name is taken twice. The
            // subtraction needs attributes() to return the same contiguous storage on each call.
            if (entity->indexOfAttribute(attribute.name()) != std::optional<std::size_t>(&attribute - &entity->attributes()[0]))
                NSException::raise(NSInvalidArgumentException, "Duplicate attribute \"" + attribute.name() + "\"");
            attributes.push_back(attribute.name() + ":" + attribute.typeName());
        }
        // Attributes are sorted here and entities below, so declaration order cannot alter the
        // hash. Entity A with attributes y and x of type T becomes "A{x:T;y:T;}".
        std::sort(attributes.begin(), attributes.end());
        std::string line = entity->name() + "{";
        for (const auto& a : attributes) line += a + ";";
        lines.push_back(line + "}");
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    versionHash_ = sha256Hex(text);
}

std::shared_ptr<const NSEntityDescription> NSManagedObjectModel::entityNamed(std::string_view name) const {
    for (const auto& entity : entities_)
        if (entity->name() == name) return entity;
    return nullptr;
}

void NSManagedObjectModel::setFetchRequestTemplate(std::string name, NSFetchRequest request) {
    templates_[std::move(name)] = std::move(request);
}

std::optional<NSFetchRequest> NSManagedObjectModel::fetchRequestTemplateForName(std::string_view name) const {
    auto found = templates_.find(name);
    if (found == templates_.end()) return std::nullopt;
    return found->second;
}

std::optional<NSFetchRequest> NSManagedObjectModel::fetchRequestFromTemplateWithName(std::string_view name,
                                                                                     const Dictionary& variables) const {
    auto request = fetchRequestTemplateForName(name);
    // Substitution changes the copy, so the stored template keeps its variables for the next
    // caller.
    if (request && request->predicate()) request->setPredicate(request->predicate()->predicateWithSubstitutionVariables(variables));
    return request;
}
