#pragma once

// An entity of the model: its name, its attributes and the class of its records.
//
// Declared once, in code, by the class of its records:
//
//     std::shared_ptr<const NSEntityDescription> Bridge::entityDescription() {
//         static const auto entity = NSEntityDescription::declare<Bridge>("Bridge")
//             .attribute("id", NSInteger64AttributeType)
//             .attribute("server", NSStringAttributeType)
//             .build();
//         return entity;
//     }
//
// The declaration also makes the class's property table: each attribute becomes a property
// of the matching number object or text type, read and written through the record, so that
// key-value coding and the dictionary mapping see the attributes. An entity declared without
// a class has plain NSManagedObject records.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/PropertyTable.h"
#include "platform/store/NSAttributeDescription.h"
#include "platform/store/NSManagedObject.h"

class NSEntityDescription : public std::enable_shared_from_this<NSEntityDescription> {
public:
    template <class T = NSManagedObject>
    class Builder;

    template <class T = NSManagedObject>
    static Builder<T> declare(std::string name) {
        return Builder<T>(std::move(name));
    }

    const std::string& name() const { return name_; }
    const std::vector<NSAttributeDescription>& attributes() const { return attributes_; }
    const NSAttributeDescription* attributeNamed(std::string_view name) const;
    std::optional<std::size_t> indexOfAttribute(std::string_view name) const;
    // The property table of the entity's class (NSManagedObject's for a plain entity).
    const PropertyTable& propertyTable() const { return table_ ? *table_ : NSManagedObject::classProperties(); }

    // A new record of the entity's class, in no context.
    NSManagedObjectPtr instantiate() const;

    // Use declare(); public only for make_shared.
    explicit NSEntityDescription(std::string name);

private:
    std::string name_;
    std::vector<NSAttributeDescription> attributes_;
    std::shared_ptr<const PropertyTable> table_;
    std::function<NSManagedObjectPtr(std::shared_ptr<const NSEntityDescription>)> factory_;

    static void validateName(const std::string& name, const char* what);
};

template <class T>
class NSEntityDescription::Builder {
    static_assert(std::is_base_of_v<NSManagedObject, T>, "records derive from NSManagedObject");

public:
    explicit Builder(std::string name)
        : entity_(std::make_shared<NSEntityDescription>(std::move(name))), table_(NSManagedObject::classProperties()) {}

    Builder& attribute(std::string name, NSAttributeType type) {
        validateName(name, "attribute");
        const std::size_t index = entity_->attributes_.size();
        entity_->attributes_.emplace_back(name, type);
        if constexpr (!std::is_same_v<T, NSManagedObject>) {
            switch (type) {
            case NSInteger64AttributeType: addProperty<std::int64_t>(name, index); break;
            case NSBooleanAttributeType: addProperty<bool>(name, index); break;
            case NSDoubleAttributeType: addProperty<double>(name, index); break;
            case NSStringAttributeType: addProperty<std::string>(name, index); break;
            case NSDateAttributeType: addProperty<Date>(name, index); break;
            case NSBinaryDataAttributeType: addProperty<Bytes>(name, index); break;
            }
        }
        return *this;
    }

    std::shared_ptr<const NSEntityDescription> build() {
        if constexpr (std::is_same_v<T, NSManagedObject>) {
            entity_->factory_ = [](std::shared_ptr<const NSEntityDescription> entity) {
                return std::make_shared<NSManagedObject>(std::move(entity));
            };
        } else {
            entity_->table_ = std::make_shared<PropertyTable>(static_cast<PropertyTable>(table_));
            // The class's own constructor names its entity (T() : NSManagedObject(entityDescription())).
            entity_->factory_ = [](std::shared_ptr<const NSEntityDescription>) -> NSManagedObjectPtr {
                return std::make_shared<T>();
            };
        }
        return entity_;
    }

private:
    // A property of type std::optional<V> over the attribute at `index`.
    template <class V>
    void addProperty(const std::string& name, std::size_t index) {
        table_.property(
            name,
            [index](const T& record) -> std::optional<V> {
                const Value& value = record.attributeValue(index);
                if (value.isNone()) return std::nullopt;
                auto converted = PropertyValueTraits<std::optional<V>>::fromValue(value);
                return converted ? *converted : std::nullopt;
            },
            [index](T& record, std::optional<V> value) {
                record.setAttributeValue(index, PropertyValueTraits<std::optional<V>>::toValue(value));
            });
    }

    std::shared_ptr<NSEntityDescription> entity_;
    PropertyTableBuilder<T> table_;
};
