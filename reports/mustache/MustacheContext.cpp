/*
 * Keeps the stack in which keys are looked up during rendering. Each push returns a new node
 * linked to the one it was called on, which stays as it was, so a caller goes back by returning to
 * the older node. Five chains run through the nodes: ordinary objects, protected objects, hidden
 * objects, tag delegates and template overrides. A new node carries the heads of the last four, so
 * each chain is walked by its own links. Lookup tries protected objects, then ordinary ones that
 * aren't hidden, then managed defaults and the context's own keys.
 */
#include "reports/mustache/MustacheContext.h"

#include <algorithm>
#include <typeinfo>

#include "platform/foundation/NSException.h"
#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheExpression.h"
#include "reports/mustache/MustacheExpressionParser.h"
#include "reports/mustache/MustacheKeyAccess.h"
#include "reports/mustache/MustacheManagedPropertyTable.h"
#include "reports/mustache/MustacheTagDelegate.h"
#include "reports/mustache/MustacheTemplateOverride.h"

namespace {

// What "the same object" means for a value: shared storage for collections and objects,
// equality for the rest (which no key lookup reads anyway).
bool isSameObject(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    // Compares addresses, so two dictionaries with equal entries but separate storage count as
    // different.
    case Value::Type::Dictionary: return &a.asDictionary() == &b.asDictionary();
    case Value::Type::Array: return &a.asArray() == &b.asArray();
    case Value::Type::Object: return a.asObject() == b.asObject();
    case Value::Type::Bytes: return &a.asBytes() == &b.asBytes();
    default: return a == b;
    }
}

// The raw pointer doesn't keep the delegate alive, which is why nodes store the object beside it.
MustacheTagDelegate* tagDelegateOf(const Value& object) {
    return object.isObject() ? dynamic_cast<MustacheTagDelegate*>(object.asObject().get()) : nullptr;
}

std::shared_ptr<MustacheContext> contextIn(const Value& object) {
    return object.isObject() ? std::dynamic_pointer_cast<MustacheContext>(object.asObject()) : nullptr;
}

[[noreturn]] void raiseCanNotExtend(const MustacheContext& offending, const MustacheContext& base) {
    NSException::raise(NSInvalidArgumentException,
                       offending.className() + " is not a subclass of " + base.className() + ": can not extend context.");
}

}  // namespace

// ----- Making contexts -----

MustacheContextPtr MustacheContext::self() const {
    // The context must be owned by a shared_ptr, since the new nodes keep it alive as their
    // parent. The const is cast away because pushes are const but parent links are not.
    return std::static_pointer_cast<MustacheContext>(std::const_pointer_cast<Object>(shared_from_this()));
}

MustacheContextPtr MustacheContext::context() { return std::make_shared<MustacheContext>(); }

// The prototype serves for the class check and for making the empty node; nothing on its stack is
// copied here. An object that is itself a context is returned as it is, not wrapped, and nil gives
// an empty context.
MustacheContextPtr MustacheContext::contextWithObjectIn(const MustacheContext& prototype, const Value& object) {
    if (auto added = contextIn(object)) {
        if (!prototype.isKindOfMyClass(*added)) raiseCanNotExtend(*added, prototype);
        return added;
    }
    MustacheContextPtr node = prototype.newEmptyContext();
    if (object.isNil()) return node;
    node->contextObject_ = object;
    if (MustacheTagDelegate* delegate = tagDelegateOf(object)) {
        node->tagDelegateObject_ = object.asObject();
        node->tagDelegate_ = delegate;
    }
    return node;
}

MustacheContextPtr MustacheContext::contextWithObject(const Value& object) {
    MustacheContext prototype;
    return contextWithObjectIn(prototype, object);
}

MustacheContextPtr MustacheContext::contextWithProtectedObject(const Value& object) {
    return context()->contextByAddingProtectedObject(object);
}

MustacheContextPtr MustacheContext::contextWithTagDelegate(const Value& tagDelegate) {
    return context()->contextByAddingTagDelegate(tagDelegate);
}

bool MustacheContext::objectIsTagDelegate(const Value& object) { return tagDelegateOf(object) != nullptr; }

// ----- Pushes -----

MustacheContextPtr MustacheContext::newChild() const {
    // Copies the heads of the four side chains, so that they carry over unless the caller replaces
    // one. The context object and the managed store stay empty, as lookups reach the older ones
    // through contextParent_. A new chain would have to be copied both here and in addingContext.
    MustacheContextPtr node = newEmptyContext();
    node->templateOverride_ = templateOverride_;
    node->templateOverrideParent_ = templateOverrideParent_;
    node->tagDelegateObject_ = tagDelegateObject_;
    node->tagDelegate_ = tagDelegate_;
    node->tagDelegateParent_ = tagDelegateParent_;
    node->protectedContextObject_ = protectedContextObject_;
    node->protectedContextParent_ = protectedContextParent_;
    node->hiddenContextObject_ = hiddenContextObject_;
    node->hiddenContextParent_ = hiddenContextParent_;
    node->contextParent_ = self();
    return node;
}

MustacheContextPtr MustacheContext::contextByAddingObject(const Value& object) const { return newContextWithParent(object); }

MustacheContextPtr MustacheContext::newContextWithParent(const Value& object) const {
    if (object.isNil()) return self();
    if (auto added = contextIn(object)) return addingContext(*added);
    MustacheContextPtr node = newChild();
    node->contextObject_ = object;
    if (MustacheTagDelegate* delegate = tagDelegateOf(object)) {
        // Linked only if this node has a delegate; otherwise tagDelegateStack, which doesn't test
        // for null, would collect a null pointer.
        node->tagDelegateParent_ = tagDelegate_ ? self() : nullptr;
        node->tagDelegateObject_ = object.asObject();
        node->tagDelegate_ = delegate;
    }
    return node;
}

// Replays the added context on top of this one. Its ancestors are copied oldest first, each copy's
// contextParent_ being the copy before it and the first one's being this node. The added nodes
// themselves are left as they were.
MustacheContextPtr MustacheContext::addingContext(const MustacheContext& added) const {
    MustacheContextPtr current = self();
    for (const MustacheContext* ancestor : added.ancestors()) {
        if (!current->isKindOfMyClass(*ancestor)) raiseCanNotExtend(*ancestor, *current);
        MustacheContextPtr node = ancestor->newEmptyContext();
        node->contextParent_ = current;
        node->contextObject_ = ancestor->contextObject_;
        // A store that already exists is shared, so a managed property set on either node shows in
        // both.
        node->managedPropertiesStore_ = ancestor->managedPropertiesStore_;
        node->protectedContextObject_ = ancestor->protectedContextObject_;
        node->protectedContextParent_ = ancestor->protectedContextParent_;
        node->hiddenContextObject_ = ancestor->hiddenContextObject_;
        node->hiddenContextParent_ = ancestor->hiddenContextParent_;
        node->tagDelegateObject_ = ancestor->tagDelegateObject_;
        node->tagDelegate_ = ancestor->tagDelegate_;
        node->tagDelegateParent_ = ancestor->tagDelegateParent_;
        node->templateOverride_ = ancestor->templateOverride_;
        node->templateOverrideParent_ = ancestor->templateOverrideParent_;
        current = std::move(node);
    }
    return current;
}

MustacheContextPtr MustacheContext::contextByAddingProtectedObject(const Value& object) const {
    if (object.isNil()) return self();
    // The object goes on the protected chain only: contextObject_ stays nil, so topMustacheObject
    // passes over this node.
    MustacheContextPtr node = newChild();
    node->protectedContextParent_ = protectedContextObject_.isNil() ? nullptr : self();
    node->protectedContextObject_ = object;
    return node;
}

MustacheContextPtr MustacheContext::contextByAddingHiddenObject(const Value& object) const {
    if (object.isNil()) return self();
    MustacheContextPtr node = newChild();
    node->hiddenContextParent_ = hiddenContextObject_.isNil() ? nullptr : self();
    node->hiddenContextObject_ = object;
    return node;
}

MustacheContextPtr MustacheContext::contextByAddingTagDelegate(const Value& tagDelegate) const {
    MustacheTagDelegate* delegate = tagDelegateOf(tagDelegate);
    // Anything that isn't a delegate is ignored without an error. A delegate added here isn't
    // searched for keys, unlike one pushed with contextByAddingObject.
    if (!delegate) return self();
    MustacheContextPtr node = newChild();
    node->tagDelegateParent_ = tagDelegate_ ? self() : nullptr;
    node->tagDelegateObject_ = tagDelegate.asObject();
    node->tagDelegate_ = delegate;
    return node;
}

MustacheContextPtr MustacheContext::contextByAddingTemplateOverride(
    const std::shared_ptr<MustacheTemplateOverride>& templateOverride) const {
    if (!templateOverride) return self();
    MustacheContextPtr node = newChild();
    node->templateOverrideParent_ = templateOverride_ ? self() : nullptr;
    node->templateOverride_ = templateOverride;
    return node;
}

// ----- Lookups -----

bool MustacheContext::isHidden(const Value& object) const {
    for (const MustacheContext* node = this; node && !node->hiddenContextObject_.isNil();
         node = node->hiddenContextParent_.get()) {
        if (isSameObject(node->hiddenContextObject_, object)) return true;
    }
    return false;
}

// A nil answer counts as not found, so the search goes on to older nodes. After pushing {a: 1} and
// then {b: 3}, "b" gives 3 from the top node, while "a" finds nil there and goes on to 1. With {a:
// 9} protected, "a" gives 9 even if another "a" is pushed later as an ordinary object.
Value MustacheContext::valueForMustacheKey(const std::string& key, bool* isProtected) const {
    if (!protectedContextObject_.isNil()) {
        for (const MustacheContext* node = this; node; node = node->protectedContextParent_.get()) {
            Value value = MustacheKeyAccess::valueForMustacheKey(key, node->protectedContextObject_);
            if (!value.isNil()) {
                if (isProtected) *isProtected = true;
                return value;
            }
        }
    }
    if (isProtected) *isProtected = false;

    const MustacheManagedPropertyTable* managed = managedProperties();
    const bool anyHidden = !hiddenContextObject_.isNil();
    std::string storeName;
    bool storeNameKnown = false;
    for (const MustacheContext* node = this; node; node = node->contextParent_.get()) {
        if (!node->contextObject_.isNil()) {
            // Passes over the whole node, its managed store included.
            if (anyHidden && isHidden(node->contextObject_)) continue;
            Value value = MustacheKeyAccess::valueForMustacheKey(key, node->contextObject_);
            if (!value.isNil()) return value;
        }
        if (node->managedPropertiesStore_) {
            if (!storeNameKnown) {
                // Values are stored under the property's name, so the key is translated first, at
                // most once per lookup.
                storeName = managed ? managed->storeNameForKey(key) : key;
                storeNameKnown = true;
            }
            if (const Value* stored = node->managedPropertiesStore_->find(storeName); stored && !stored->isNil())
                return *stored;
        }
    }

    if (managed) {
        // Reached when no node gave a value: a managed property then ends the search with its
        // default.
        if (const MustacheManagedProperty* property = managed->propertyForKey(key))
            return MustacheManagedPropertyTable::defaultValue(*property);
        // Managed keys have returned by now, so if this read ends in valueForKey it goes on to
        // Object's lookup and doesn't come back here.
        Value value = MustacheKeyAccess::valueForMustacheKey(key, static_cast<const Object&>(*this));
        if (!value.isNil()) return value;
    }
    return valueForUndefinedMustacheKey(key);
}

bool MustacheContext::hasValue(Value* value, const std::string& expression, NSError* error) const {
    MustacheExpressionParser parser;
    auto parsed = parser.parseExpression(expression, nullptr, error);
    if (!parsed) return false;
    return parsed->hasValue(value, *this, nullptr, error);
}

Value MustacheContext::valueForMustacheExpression(const std::string& expression, NSError* error) const {
    Value value;
    if (!hasValue(&value, expression, error)) return Value();
    // Clears the slot on success, so that an error left from an earlier call isn't taken for a new
    // one.
    if (error) *error = NSError();
    return value;
}

Value MustacheContext::topMustacheObject() const {
    for (const MustacheContext* node = this; node; node = node->contextParent_.get())
        if (!node->contextObject_.isNil()) return node->contextObject_;
    return Value();
}

bool MustacheContext::hasTagDelegates() const {
    return tagDelegate_ != nullptr ||
           (typeid(*this) != typeid(MustacheContext) &&
            dynamic_cast<const MustacheTagDelegate*>(this) != nullptr);
}

// Collects the delegates newest first, then the context itself if its subclass is a delegate, and
// reverses the lot. With D1 and then D2 pushed, the list D2, D1, context becomes context, D1, D2.
// The pointers are borrowed from the nodes.
std::vector<MustacheTagDelegate*> MustacheContext::tagDelegateStack() const {
    std::vector<MustacheTagDelegate*> stack;
    for (const MustacheContext* node = tagDelegate_ ? this : nullptr; node; node = node->tagDelegateParent_.get())
        stack.push_back(node->tagDelegate_);
    if (typeid(*this) != typeid(MustacheContext)) {
        if (auto* own = dynamic_cast<MustacheTagDelegate*>(const_cast<MustacheContext*>(this))) stack.push_back(own);
    }
    std::reverse(stack.begin(), stack.end());
    return stack;
}

// Overrides are applied from the newest to the oldest, each one receiving the result of the one
// before.
MustacheComponentPtr MustacheContext::resolveTemplateComponent(const MustacheComponentPtr& component) const {
    MustacheComponentPtr result = component;
    for (const MustacheContext* node = templateOverride_ ? this : nullptr; node; node = node->templateOverrideParent_.get())
        result = node->templateOverride_->resolveTemplateComponent(result);
    return result;
}

// ----- Ancestors -----

const std::map<const MustacheContext*, std::size_t>& MustacheContext::depthsForAncestors() const {
    // Depth is the longest path over the five parent links, so a parent is always deeper than the
    // nodes linking to it. If C has context parent B and protected parent A, and B has context
    // parent A, then A is at 1 by the direct link and at 2 through B, and 2 is kept. The result is
    // cached and not refreshed, so the links must be final before the first call.
    if (depthsForAncestors_) return *depthsForAncestors_;
    auto depths = std::make_unique<std::map<const MustacheContext*, std::size_t>>();
    (*depths)[this] = 0;
    for (const MustacheContext* parent :
         {contextParent_.get(), protectedContextParent_.get(), hiddenContextParent_.get(), tagDelegateParent_.get(),
          templateOverrideParent_.get()}) {
        if (!parent) continue;
        for (const auto& [node, depth] : parent->depthsForAncestors()) {
            auto [it, inserted] = depths->emplace(node, depth + 1);
            if (!inserted && it->second < depth + 1) it->second = depth + 1;
        }
    }
    depthsForAncestors_ = std::move(depths);
    return *depthsForAncestors_;
}

std::vector<const MustacheContext*> MustacheContext::ancestors() const {
    const auto& depths = depthsForAncestors();
    std::vector<std::pair<std::size_t, const MustacheContext*>> sorted;
    sorted.reserve(depths.size());
    for (const auto& [node, depth] : depths) sorted.emplace_back(depth, node);
    // Deepest first puts parents before their children and this node, the only one at depth 0,
    // last; addingContext relies on that order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const MustacheContext*> result;
    result.reserve(sorted.size());
    for (const auto& entry : sorted) result.push_back(entry.second);
    return result;
}

// ----- Key-value coding and managed properties -----

Value MustacheContext::valueForKey(const std::string& key) const {
    if (const MustacheManagedPropertyTable* managed = managedProperties()) {
        // Managed properties use the full lookup, so the answer may come from an older node or a
        // pushed object.
        if (managed->propertyForKey(key)) return valueForMustacheKey(key);
    }
    return Object::valueForKey(key);
}

void MustacheContext::setValueForKey(const std::string& key, const Value& value) {
    if (const MustacheManagedPropertyTable* managed = managedProperties()) {
        if (const MustacheManagedProperty* property = managed->writablePropertyForKey(key)) {
            if (value.isNil() && MustacheManagedPropertyTable::isScalar(*property)) {
                setNilValueForKey(key);
                return;
            }
            // A value the property doesn't accept is dropped without an error, and the former
            // value stays.
            if (!MustacheManagedPropertyTable::accepts(*property, value)) return;
            // Created on the first write, so a value set after a push shadows those of older nodes
            // without changing them.
            if (!managedPropertiesStore_) managedPropertiesStore_ = std::make_shared<Dictionary>();
            managedPropertiesStore_->set(property->name, MustacheManagedPropertyTable::boxed(*property, value));
            return;
        }
    }
    Object::setValueForKey(key, value);
}

// A protected or pushed object that has the same key can answer before the managed store does.
Value MustacheContext::managedValue(const std::string& name) const { return valueForMustacheKey(name); }

void MustacheContext::setManagedValue(const std::string& name, const Value& value) { setValueForKey(name, value); }
