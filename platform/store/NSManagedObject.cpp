/*
 * Keeps two copies of the attribute values, the current ones and those last loaded or saved, and
 * finds edits by comparing the two. Reading or writing an attribute first goes through fireFault,
 * which asks the owning context to load a fault; the context answers through loadValues. The first
 * edit of a saved record is reported to the context, which lists it for the next save. Both copies
 * have one entry per attribute, in the entity's order.
 */
#include "platform/store/NSManagedObject.h"

#include <cstdio>

#include "platform/foundation/NSException.h"
#include "platform/store/NSEntityDescription.h"
#include "platform/store/NSManagedObjectContext.h"
#include "platform/store/NSPredicate.h"
#include "platform/store/SQLiteStore.h"

// The entity must not be null, because both value lists take their length from it; entity_ is
// declared before them and so is already set here.
NSManagedObject::NSManagedObject(std::shared_ptr<const NSEntityDescription> entity)
    : entity_(std::move(entity)), values_(entity_->attributes().size()), committed_(entity_->attributes().size()) {}

const PropertyTable& NSManagedObject::classProperties() {
    static const PropertyTable table("NSManagedObject", &Object::classProperties());
    return table;
}

const PropertyTable& NSManagedObject::properties() const { return entity_->propertyTable(); }

std::string NSManagedObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string text = "<" + className() + ": " + address + "> (entity: " + entity_->name() +
                       "; id: " + (rowid_ ? std::to_string(rowid_) : std::string("new")) + "; data: ";
    // A fault is described without being loaded, so printing a record causes no read from the
    // store.
    if (fault_) return text + "<fault>)";
    return text + Value(attributeValues()).description() + ")";
}

// The record may still be a fault afterwards, with Nil for its values, when it has no context, no
// store or no row.
void NSManagedObject::fireFault() const {
    if (!fault_) return;
    if (auto context = context_.lock()) context->fulfillFault(*this);
}

void NSManagedObject::loadValues(StoreRow& row) const {
    values_ = row.values;
    committed_ = std::move(row.values);
    unreadable_ = std::move(row.unreadable);
    fault_ = false;
}

void NSManagedObject::becomeFault() {
    // The entries are emptied but not removed, so positions stay valid while the record is a
    // fault.
    for (auto& v : values_) v = Value();
    for (auto& v : committed_) v = Value();
    unreadable_.clear();
    fault_ = true;
    batch_.reset();
}

const Value& NSManagedObject::attributeValue(std::size_t index) const {
    fireFault();
    return index < values_.size() ? values_[index] : nilValue();
}

const Value& NSManagedObject::unreadableStoredValue(std::size_t index) const {
    fireFault();
    for (const auto& [at, stored] : unreadable_)
        if (at == index) return stored;
    return nilValue();
}

void NSManagedObject::setAttributeValue(std::size_t index, const Value& value) {
    if (index >= values_.size()) return;
    const NSAttributeDescription& attribute = entity_->attributes()[index];
    // Coercion comes first, so a refused value raises with the record unchanged, and still
    // unloaded if it was a fault.
    auto coerced = attribute.coerce(value);
    if (!coerced)
        NSException::raise(NSInvalidArgumentException, "Unacceptable type of value for attribute: property = \"" +
                                                           attribute.name() + "\"; desired type = " + attribute.typeName() +
                                                           "; given value = " + value.description());
    // Loading after the write would replace the new value with the stored one.
    fireFault();
    values_[index] = std::move(*coerced);
    // A record with a flag set is already in one of the context's lists, and a second report would
    // list it twice.
    if (!inserted_ && !deleted_ && !updated_) {
        if (auto context = context_.lock()) context->objectDidChange(*this);
    }
}

std::optional<std::int64_t> NSManagedObject::integerAttribute(std::size_t index) const {
    const Value& value = attributeValue(index);
    return value.isNumber() ? std::optional<std::int64_t>(value.intValue()) : std::nullopt;
}

std::optional<bool> NSManagedObject::booleanAttribute(std::size_t index) const {
    const Value& value = attributeValue(index);
    return value.isNumber() ? std::optional<bool>(value.boolValue()) : std::nullopt;
}

std::optional<std::string> NSManagedObject::stringAttribute(std::size_t index) const {
    const Value& value = attributeValue(index);
    return value.isString() ? std::optional<std::string>(value.asString()) : std::nullopt;
}

Value NSManagedObject::valueForKey(const std::string& key) const {
    if (auto index = entity_->indexOfAttribute(key)) return attributeValue(*index);
    return Object::valueForKey(key);
}

void NSManagedObject::setValueForKey(const std::string& key, const Value& value) {
    if (auto index = entity_->indexOfAttribute(key)) return setAttributeValue(*index, value);
    Object::setValueForKey(key, value);
}

Dictionary NSManagedObject::attributeValues() const {
    fireFault();
    Dictionary values;
    const auto& attributes = entity_->attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (!values_[i].isNone()) values.set(attributes[i].name(), values_[i]);
    return values;
}

Dictionary NSManagedObject::committedValues() const {
    fireFault();
    Dictionary values;
    const auto& attributes = entity_->attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (!committed_[i].isNone()) values.set(attributes[i].name(), committed_[i]);
    return values;
}

Dictionary NSManagedObject::changedValues() const {
    fireFault();
    Dictionary values;
    const auto& attributes = entity_->attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // Two values count as the same only when both kind and content agree;
        // NSManagedObjectContext::save uses the same test and must stay in step.
        const bool same = (values_[i].isNone() && committed_[i].isNone()) ||
                          (values_[i].type() == committed_[i].type() && values_[i] == committed_[i]);
        // A cleared attribute is listed as Null, since leaving it out would read as unchanged.
        if (!same) values.set(attributes[i].name(), values_[i].isNone() ? Value::null() : values_[i]);
    }
    return values;
}
