#pragma once

// The immutable context stack a tag is evaluated against. One chain of nodes carries five
// stacks: regular objects (what a template renders and its sections open), protected objects
// (keys that cannot be shadowed), hidden objects (passed over by lookups), tag delegates and
// partial overrides. Every push answers a new node whose parent is the receiver.
//
// Specialised contexts derive through MustacheSpecializedContext (MustacheManagedProperties.h)
// and may declare managed properties, stored per node and read through the whole stack.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheTemplateComponent.h"

class MustacheTagDelegate;
class MustacheTemplateOverride;
class MustacheManagedPropertyTable;
struct MustacheManagedProperty;
class NSError;

class MustacheContext;
using MustacheContextPtr = std::shared_ptr<MustacheContext>;

class MustacheContext : public Object {
public:
    MustacheContext() = default;

    // ----- Making contexts (of the plain class; specialised classes have their own) -----
    static MustacheContextPtr context();
    // A context holding `object`; a context given as the object is answered itself. Raises
    // NSInvalidArgumentException "... can not extend context." for a context of another class.
    static MustacheContextPtr contextWithObject(const Value& object);
    static MustacheContextPtr contextWithProtectedObject(const Value& object);
    static MustacheContextPtr contextWithTagDelegate(const Value& tagDelegate);
    // True for objects that are tag delegates.
    static bool objectIsTagDelegate(const Value& object);

    // ----- Pushes: each answers a new context, or the receiver for a nil argument -----
    // A context given as the object is pushed whole: its regular objects above the receiver's,
    // its other stacks in place of the receiver's.
    MustacheContextPtr contextByAddingObject(const Value& object) const;
    MustacheContextPtr contextByAddingProtectedObject(const Value& object) const;
    MustacheContextPtr contextByAddingHiddenObject(const Value& object) const;
    MustacheContextPtr contextByAddingTagDelegate(const Value& tagDelegate) const;
    MustacheContextPtr contextByAddingTemplateOverride(const std::shared_ptr<MustacheTemplateOverride>& templateOverride) const;

    // ----- Lookups -----
    // The value of the key: protected objects first (newest first; *isProtected becomes true),
    // then regular objects and stored managed values, then managed defaults of specialised
    // contexts. Absent when nothing answers.
    Value valueForMustacheKey(const std::string& key, bool* isProtected = nullptr) const;
    // Answers absent; the last step of a lookup, for specialised contexts to answer.
    virtual Value valueForUndefinedMustacheKey(const std::string& key) const { return Value(); }
    // Parses and evaluates an expression ("user.name", "uppercase(x)") in this context.
    bool hasValue(Value* value, const std::string& expression, NSError* error) const;
    Value valueForMustacheExpression(const std::string& expression, NSError* error) const;
    // The nearest regular object, hidden or not ("." in templates); absent when none.
    Value topMustacheObject() const;
    // The tag delegates, oldest first.
    std::vector<MustacheTagDelegate*> tagDelegateStack() const;
    bool hasTagDelegates() const;
    bool hasTemplateOverrides() const { return templateOverride_ != nullptr; }
    // `component` once every partial override in force has been applied, newest first.
    MustacheComponentPtr resolveTemplateComponent(const MustacheComponentPtr& component) const;

    // Every node reachable from this one, farthest first, this one last.
    std::vector<const MustacheContext*> ancestors() const;

    // Key-value coding of the context itself; managed properties first for specialised contexts.
    Value valueForKey(const std::string& key) const override;
    void setValueForKey(const std::string& key, const Value& value) override;

    // ----- What specialised contexts build on -----
    // A new empty node of this node's class.
    virtual MustacheContextPtr newEmptyContext() const { return std::make_shared<MustacheContext>(); }
    // True when `other` is an instance of this node's class or of a subclass of it.
    virtual bool isKindOfMyClass(const MustacheContext& other) const { return true; }
    // The managed properties of this node's class and its superclasses; nullptr for the plain context.
    virtual const MustacheManagedPropertyTable* managedProperties() const { return nullptr; }

protected:
    // Managed properties of specialised contexts (MustacheManagedProperties.h).
    Value managedValue(const std::string& name) const;
    void setManagedValue(const std::string& name, const Value& value);
    static MustacheContextPtr contextWithObjectIn(const MustacheContext& prototype, const Value& object);

private:
    friend class MustacheManagedPropertyTable;

    MustacheContextPtr self() const;
    MustacheContextPtr newContextWithParent(const Value& object) const;
    MustacheContextPtr addingContext(const MustacheContext& added) const;
    MustacheContextPtr newChild() const;
    bool isHidden(const Value& object) const;
    Value lookupInStore(const std::string& storeName) const;
    const std::map<const MustacheContext*, std::size_t>& depthsForAncestors() const;

    // The fields, as the platform's context node holds them.
    std::shared_ptr<MustacheTemplateOverride> templateOverride_;
    MustacheContextPtr templateOverrideParent_;
    Value contextObject_;
    std::shared_ptr<Object> tagDelegateObject_;
    MustacheTagDelegate* tagDelegate_ = nullptr;
    Value protectedContextObject_;
    MustacheContextPtr contextParent_;
    std::shared_ptr<Dictionary> managedPropertiesStore_;
    MustacheContextPtr protectedContextParent_;
    MustacheContextPtr hiddenContextParent_;
    Value hiddenContextObject_;
    MustacheContextPtr tagDelegateParent_;
    mutable std::unique_ptr<std::map<const MustacheContext*, std::size_t>> depthsForAncestors_;
};
