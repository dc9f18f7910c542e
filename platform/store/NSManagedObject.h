#pragma once

// One record of an entity. It lives in no context (made by its entity, or left behind by a
// roll-back) or in one context, which tracks whether it is inserted, edited or deleted and
// saves it. Its store identity is the rowid of its row, 0 until it is saved.
//
// A fault is a record whose values are not loaded: a fetch with a batch size or without
// property values answers faults, and refreshObject turns a record back into one. Reading or
// writing any value loads it.
//
// Classes of entities (Bridge, Server) derive from it; their property tables come from the
// entity's declaration (NSEntityDescription::declare), so key-value coding, the dictionary
// mapping and JSON see exactly the entity's attributes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/Value.h"

class NSEntityDescription;
class NSManagedObjectContext;
struct FaultBatch;
struct StoreRow;

class NSManagedObject;
using NSManagedObjectPtr = std::shared_ptr<NSManagedObject>;

class NSManagedObject : public Object {
public:
    explicit NSManagedObject(std::shared_ptr<const NSEntityDescription> entity);

    static const PropertyTable& classProperties();
    // The entity's table for a class declared with its entity.
    const PropertyTable& properties() const override;
    std::string description() const override;

    const NSEntityDescription& entity() const { return *entity_; }
    const std::shared_ptr<const NSEntityDescription>& entityPointer() const { return entity_; }
    // The context the record belongs to; nullptr for none.
    std::shared_ptr<NSManagedObjectContext> managedObjectContext() const { return context_.lock(); }
    // The rowid of the record's row; 0 while it has never been saved.
    std::int64_t storeIdentifier() const { return rowid_; }

    bool isInserted() const { return inserted_; }
    bool isUpdated() const { return updated_; }
    bool isDeleted() const { return deleted_; }
    bool isFault() const { return fault_; }
    bool hasChanges() const { return inserted_ || updated_ || deleted_; }

    // Attribute values by their position in the entity. Writing coerces the value to the
    // attribute's kind and raises NSInvalidArgumentException for a value it cannot take.
    const Value& attributeValue(std::size_t index) const;
    void setAttributeValue(std::size_t index, const Value& value);

    // What the store holds for an attribute that was read as nil because its kind cannot take
    // the stored value (text where a number belongs, left by another program), until a save
    // writes the attribute; Nil for any other attribute.
    const Value& unreadableStoredValue(std::size_t index) const;

    // Typed readings of an attribute for the classes' accessors: std::nullopt for nil.
    std::optional<std::int64_t> integerAttribute(std::size_t index) const;
    std::optional<bool> booleanAttribute(std::size_t index) const;
    std::optional<std::string> stringAttribute(std::size_t index) const;

    // Attributes by name, then the class's other properties.
    Value valueForKey(const std::string& key) const override;
    void setValueForKey(const std::string& key, const Value& value) override;

    // Attribute name -> value of the attributes that have one, in the entity's order.
    Dictionary attributeValues() const;
    // The same of the values last loaded from or saved to the store.
    Dictionary committedValues() const;
    // The attributes whose value differs from the committed one (nil as Null).
    Dictionary changedValues() const;

private:
    friend class NSManagedObjectContext;

    void fireFault() const;
    void loadValues(StoreRow& row) const;
    void becomeFault();

    std::shared_ptr<const NSEntityDescription> entity_;
    std::weak_ptr<NSManagedObjectContext> context_;
    std::int64_t rowid_ = 0;
    mutable std::vector<Value> values_;
    mutable std::vector<Value> committed_;
    // Stored values the attributes could not take, by attribute index (rarely any).
    mutable std::vector<std::pair<std::size_t, Value>> unreadable_;
    mutable bool fault_ = false;
    bool inserted_ = false;
    bool updated_ = false;
    bool deleted_ = false;
    // Faults of one batched fetch share the rowids of the result, so that reading one loads
    // its whole batch.
    std::shared_ptr<const FaultBatch> batch_;
    std::size_t batchPosition_ = 0;
};
