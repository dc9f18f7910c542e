/*
 * Tracks the records of one context and moves their values between memory and the store. Fetches
 * turn rows into records through objectForRow, which keeps one live record per entity and rowid in
 * registered_; that map holds weak pointers, while inserted_, updated_ and deleted_ hold strong
 * ones, so unsaved work survives the caller letting go. A record is in at most one of the three
 * lists, and its flags must agree with them. Record fetches and counts can correct the store's
 * answer with these lists, save sends them as one StoreChanges and then clears them, and rollback
 * clears them without writing.
 */
#include "platform/store/NSManagedObjectContext.h"

#include <algorithm>
#include <unordered_set>

#include "platform/foundation/NSException.h"
#include "platform/store/NSEntityDescription.h"
#include "platform/store/SQLiteStore.h"

namespace {

template <class T>
void removeObject(std::vector<std::shared_ptr<T>>& list, const T* object) {
    list.erase(std::remove_if(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; }), list.end());
}

NSError noStoreError() {
    // Read by a person in the save's error alert: no class names.
    return NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError,
                                    "The changes couldn\u2019t be saved because no store is open.");
}

}  // namespace

NSManagedObjectContext::~NSManagedObjectContext() {
    // Records that outlive the context belong to none.
    for (auto& [key, weak] : registered_)
        if (auto object = weak.lock()) object->context_.reset();
    for (auto& object : inserted_) object->context_.reset();
}

NSManagedObjectPtr NSManagedObjectContext::insertNewObjectForEntityForName(std::string_view entityName) {
    if (!coordinator_) return nullptr;
    auto entity = coordinator_->managedObjectModel()->entityNamed(entityName);
    if (!entity) return nullptr;
    auto object = entity->instantiate();
    insertObject(object);
    return object;
}

// A record already here and not deleted is left alone, one owned by another living context raises,
// and one whose context is gone counts as free, because its weak pointer no longer locks.
void NSManagedObjectContext::insertObject(const NSManagedObjectPtr& object) {
    if (!object) return;
    auto owner = object->context_.lock();
    if (owner.get() == this) {
        if (object->deleted_) {
            // Inserting a deleted record takes the deletion back.
            object->deleted_ = false;
            removeObject(deleted_, object.get());
            // Edits made before or during the deletion are still in values_, so the record goes
            // back to updated_ when they differ from the committed ones.
            if (!object->changedValues().empty()) objectDidChange(*object);
        }
        return;
    }
    if (owner)
        NSException::raise(NSInvalidArgumentException,
                           "An NSManagedObject may only be in (or observed by) a single NSManagedObjectContext.");
    // Entities are compared by address, as in the keys of registered_ and in hasChangesFor, so an
    // entity of the same name from another model is refused.
    if (!coordinator_ || coordinator_->managedObjectModel()->entityNamed(object->entity().name()) != object->entityPointer())
        NSException::raise(NSInvalidArgumentException,
                           "The entity " + object->entity().name() + " is not in this context's model");
    // A record left behind by a saved deletion starts again as a new one.
    object->rowid_ = 0;
    // Without a rowid there is nothing to load from, so a former fault goes on as an ordinary
    // record with empty values.
    object->fault_ = false;
    object->batch_.reset();
    object->updated_ = object->deleted_ = false;
    object->inserted_ = true;
    object->context_ = weak_from_this();
    inserted_.push_back(object);
}

void NSManagedObjectContext::deleteObject(const NSManagedObjectPtr& object) {
    if (!object || object->context_.lock().get() != this) return;
    // A record not yet saved has no row to delete, so it just leaves the context and the next save
    // knows nothing of it.
    if (object->inserted_) {
        object->inserted_ = false;
        object->context_.reset();
        removeObject(inserted_, object.get());
        return;
    }
    if (object->deleted_) return;
    // The record changes lists but keeps its edits in values_; insertObject brings them back if
    // the deletion is withdrawn.
    if (object->updated_) {
        object->updated_ = false;
        removeObject(updated_, object.get());
    }
    object->deleted_ = true;
    deleted_.push_back(object);
}

std::vector<NSManagedObjectPtr> NSManagedObjectContext::registeredObjects() const {
    std::vector<NSManagedObjectPtr> objects(inserted_);
    for (const auto& [key, weak] : registered_)
        if (auto object = weak.lock()) objects.push_back(object);
    return objects;
}

// The caller must have checked that no flag is set, as nothing here guards against a second entry.
// The shared_ptr in updated_ keeps an edited record alive when nobody else holds it.
void NSManagedObjectContext::objectDidChange(NSManagedObject& object) {
    object.updated_ = true;
    updated_.push_back(std::static_pointer_cast<NSManagedObject>(object.shared_from_this()));
}

// Answers nullptr both for a row without an entry and for a record that has since been destroyed,
// whose expired entry may still be in the map.
NSManagedObjectPtr NSManagedObjectContext::registeredObject(const NSEntityDescription& entity, std::int64_t rowid) const {
    auto found = registered_.find(Key{&entity, rowid});
    return found == registered_.end() ? nullptr : found->second.lock();
}

void NSManagedObjectContext::registerObject(const NSManagedObjectPtr& object) {
    // Expired entries are swept only when the map has reached the threshold, which is then set to
    // twice what is left and at least 64: with 100 entries left the next sweep comes at 200, with
    // 10 at 64.
    if (registered_.size() >= pruneThreshold_) {
        std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
        pruneThreshold_ = std::max<std::size_t>(64, registered_.size() * 2);
    }
    registered_[Key{&object->entity(), object->rowid_}] = object;
}

// An empty values list means the row was read without its values and gives a fault; batch and
// position then tell fulfillFault which rows to load along with it.
NSManagedObjectPtr NSManagedObjectContext::objectForRow(const std::shared_ptr<const NSEntityDescription>& entity,
                                                        StoreRow& row, const std::shared_ptr<const FaultBatch>& batch,
                                                        std::size_t position) {
    if (auto object = registeredObject(*entity, row.rowid)) {
        // A record already here keeps its values (and its edits); a fault takes what was read.
        if (object->fault_ && !row.values.empty()) object->loadValues(row);
        return object;
    }
    auto object = entity->instantiate();
    object->context_ = weak_from_this();
    object->rowid_ = row.rowid;
    if (row.values.empty()) {
        object->fault_ = true;
        object->batch_ = batch;
        object->batchPosition_ = position;
    } else {
        object->loadValues(row);
    }
    registerObject(object);
    return object;
}

void NSManagedObjectContext::fulfillFault(const NSManagedObject& object) {
    SQLiteStore* store = coordinator_ ? coordinator_->store() : nullptr;
    if (!store || object.rowid_ == 0) return;
    std::vector<std::int64_t> rowids;
    if (object.batch_ && object.batch_->size > 0) {
        const FaultBatch& batch = *object.batch_;
        // Rounds the position down to the start of its batch: with size 20, position 47 gives
        // start 40 and end 60, or less when the result is shorter.
        const std::size_t start = object.batchPosition_ - object.batchPosition_ % batch.size;
        const std::size_t end = std::min(batch.rowids.size(), start + batch.size);
        for (std::size_t i = start; i < end; ++i) {
            auto other = registeredObject(object.entity(), batch.rowids[i]);
            if (other && other->fault_) rowids.push_back(batch.rowids[i]);
        }
    }
    // The record itself is asked for even if it has no batch or the map does not lead to it.
    if (std::find(rowids.begin(), rowids.end(), object.rowid_) == rowids.end()) rowids.push_back(object.rowid_);
    auto rows = store->rowsWithIdentifiers(object.entity(), rowids, nullptr);
    // A failed read is silent: the record stays a fault, reads as Nil and tries again at the next
    // access.
    if (!rows) return;
    for (auto& row : *rows) {
        auto target = row.rowid == object.rowid_ ? nullptr : registeredObject(object.entity(), row.rowid);
        const NSManagedObject* record = target ? target.get() : (row.rowid == object.rowid_ ? &object : nullptr);
        // Checked again so that loading does not overwrite a record that has values and perhaps
        // edits.
        if (record && record->fault_) {
            record->loadValues(row);
            const_cast<NSManagedObject*>(record)->batch_.reset();
        }
    }
    // A row that is gone leaves the record a fault with no values.
}

bool NSManagedObjectContext::hasChangesFor(const NSEntityDescription& entity) const {
    auto same = [&entity](const NSManagedObjectPtr& object) { return &object->entity() == &entity; };
    return std::any_of(inserted_.begin(), inserted_.end(), same) || std::any_of(updated_.begin(), updated_.end(), same) ||
           std::any_of(deleted_.begin(), deleted_.end(), same);
}

// Fills the outputs or answers false with an error; keyIndex stays unset without a predicate. The
// sort keys are checked here too, which lets executeFetchRequest dereference indexOfAttribute for
// them without a test.
bool NSManagedObjectContext::prepare(const NSFetchRequest& request, std::shared_ptr<const NSEntityDescription>* entity,
                                     std::optional<NSPredicate>* predicate, std::optional<std::size_t>* keyIndex,
                                     NSError* error) const {
    auto fail = [error](std::string text) {
        if (error) *error = NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError, std::move(text));
        return false;
    };
    if (!coordinator_) return fail("The context has no persistent store coordinator");
    *entity = coordinator_->managedObjectModel()->entityNamed(request.entityName());
    if (!*entity) return fail("The model has no entity named \"" + request.entityName() + "\"");
    *predicate = request.predicate();
    if (*predicate) {
        const NSAttributeDescription* attribute = (*entity)->attributeNamed((*predicate)->leftKeyPath());
        if (!attribute)
            return fail("keypath " + (*predicate)->leftKeyPath() + " not found in entity " + (*entity)->name());
        if (!(*predicate)->variableName().empty())
            return fail("Variable $" + (*predicate)->variableName() + " was never given a value");
        *keyIndex = (*entity)->indexOfAttribute(attribute->name());
        // Compare in the attribute's kind, in memory as in the file ("7" finds type 7).
        if ((*predicate)->predicateOperator() != NSPredicate::Operator::Contains) {
            // A constant the attribute cannot take is left as it is, and the comparison runs with
            // the original.
            if (auto coerced = attribute->coerce((*predicate)->constantValue()))
                *predicate = (*predicate)->predicateWithConstantValue(*coerced);
        }
    }
    for (const auto& descriptor : request.sortDescriptors())
        if (!(*entity)->attributeNamed(descriptor.key()))
            return fail("keypath " + descriptor.key() + " not found in entity " + (*entity)->name());
    return true;
}

bool NSManagedObjectContext::matches(const std::optional<NSPredicate>& predicate, std::optional<std::size_t> keyIndex,
                                     const std::vector<Value>& values) {
    if (!predicate) return true;
    return predicate->matchesValue(keyIndex && *keyIndex < values.size() ? values[*keyIndex] : nilValue());
}

std::optional<Array> NSManagedObjectContext::executeFetchRequest(const NSFetchRequest& request, NSError* error) {
    std::shared_ptr<const NSEntityDescription> entity;
    std::optional<NSPredicate> predicate;
    std::optional<std::size_t> keyIndex;
    if (!prepare(request, &entity, &predicate, &keyIndex, error)) return std::nullopt;
    SQLiteStore* store = coordinator_->store();

    if (request.resultType() == NSFetchRequestResultType::Dictionary) {
        std::vector<std::size_t> attributes;
        for (const auto& name : request.propertiesToFetch()) {
            auto index = entity->indexOfAttribute(name);
            if (!index) {
                if (error)
                    *error = NSError::withDescription(NSCocoaErrorDomain, NSObjectStoreGenericError,
                                                      "Invalid property \"" + name + "\" for entity " + entity->name());
                return std::nullopt;
            }
            attributes.push_back(*index);
        }
        if (attributes.empty())
            for (std::size_t i = 0; i < entity->attributes().size(); ++i) attributes.push_back(i);
        // Unsaved changes are not consulted for dictionaries, so without a store the answer is
        // empty, and not an error.
        if (!store) return Array();
        return store->fetchDictionaries(*entity, predicate, request.sortDescriptors(), request.fetchLimit(), attributes,
                                        request.returnsDistinctResults(), error);
    }

    const bool pending = request.includesPendingChanges() && hasChangesFor(*entity);
    const bool withValues = request.includesPropertyValues() && request.fetchBatchSize() == 0;
    std::vector<StoreRow> rows;
    if (store) {
        // With pending changes the limit waits until the end. If the limit is 2, the rows are A,
        // B, C and A is deleted, a limited read would give A and B and leave only B, though C
        // belongs to the result.
        auto fetched = store->fetchRows(*entity, predicate, request.sortDescriptors(), pending ? 0 : request.fetchLimit(),
                                        withValues, error);
        if (!fetched) return std::nullopt;
        rows = std::move(*fetched);
    }
    std::shared_ptr<FaultBatch> batch;
    if (request.fetchBatchSize() > 0 && !rows.empty()) {
        batch = std::make_shared<FaultBatch>();
        batch->entity = entity.get();
        batch->size = request.fetchBatchSize();
        batch->rowids.reserve(rows.size());
        // The rowids stand in the order of the rows, so the loop index passed to objectForRow is
        // the position in the batch.
        for (const auto& row : rows) batch->rowids.push_back(row.rowid);
    }

    std::vector<NSManagedObjectPtr> results;
    results.reserve(rows.size());
    std::unordered_set<const NSManagedObject*> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto object = objectForRow(entity, rows[i], batch, i);
        if (pending) {
            if (object->deleted_) continue;
            // The store matched the saved values; an edited record must match with its current
            // ones.
            if (object->updated_ && !matches(predicate, keyIndex, object->values_)) continue;
            seen.insert(object.get());
        }
        results.push_back(std::move(object));
    }
    if (pending) {
        // Adds records whose edits made them match while their saved row does not; seen keeps out
        // those already found through the store.
        for (const auto& object : updated_)
            if (&object->entity() == entity.get() && !seen.count(object.get()) && matches(predicate, keyIndex, object->values_))
                results.push_back(object);
        for (const auto& object : inserted_)
            if (&object->entity() == entity.get() && matches(predicate, keyIndex, object->values_)) results.push_back(object);
        const auto& descriptors = request.sortDescriptors();
        // Merged records stand after the stored ones, so the whole list is ordered again; without
        // descriptors they stay at the end. The sort is stable, and attributeValue loads faults
        // while comparing.
        if (!descriptors.empty()) {
            std::vector<std::size_t> indices;
            for (const auto& d : descriptors) indices.push_back(*entity->indexOfAttribute(d.key()));
            std::stable_sort(results.begin(), results.end(), [&](const NSManagedObjectPtr& a, const NSManagedObjectPtr& b) {
                for (std::size_t k = 0; k < descriptors.size(); ++k) {
                    const int c = descriptors[k].compare(a->attributeValue(indices[k]), b->attributeValue(indices[k]));
                    if (c) return c < 0;
                }
                return false;
            });
        }
        if (request.fetchLimit() && results.size() > request.fetchLimit()) results.resize(request.fetchLimit());
    }
    Array values;
    values.reserve(results.size());
    for (auto& object : results) values.emplace_back(std::shared_ptr<Object>(std::move(object)));
    return values;
}

std::optional<std::size_t> NSManagedObjectContext::countForFetchRequest(const NSFetchRequest& request, NSError* error) {
    // Distinct results and the limit are applied while the dictionaries are fetched, so they are
    // counted by fetching them.
    if (request.resultType() == NSFetchRequestResultType::Dictionary) {
        auto rows = executeFetchRequest(request, error);
        if (!rows) return std::nullopt;
        return rows->size();
    }
    std::shared_ptr<const NSEntityDescription> entity;
    std::optional<NSPredicate> predicate;
    std::optional<std::size_t> keyIndex;
    if (!prepare(request, &entity, &predicate, &keyIndex, error)) return std::nullopt;
    std::int64_t count = 0;
    if (SQLiteStore* store = coordinator_->store()) {
        auto stored = store->countRows(*entity, predicate, error);
        if (!stored) return std::nullopt;
        count = std::int64_t(*stored);
    }
    if (request.includesPendingChanges()) {
        for (const auto& object : deleted_) {
            if (&object->entity() != entity.get()) continue;
            // The store still counts a deleted record's row if its committed values match, so a
            // fault must be loaded before they can be tested; one that stays a fault is not
            // subtracted.
            object->fireFault();
            if (!object->fault_ && matches(predicate, keyIndex, object->committed_)) --count;
        }
        for (const auto& object : updated_) {
            if (&object->entity() != entity.get()) continue;
            // Adds 1 when an edit makes the record match and takes 1 away when it stops matching:
            // for a condition type = 7, an edit from 3 to 7 gives 1 - 0, and from 7 to 3 gives 0 -
            // 1.
            count += int(matches(predicate, keyIndex, object->values_)) - int(matches(predicate, keyIndex, object->committed_));
        }
        for (const auto& object : inserted_)
            if (&object->entity() == entity.get() && matches(predicate, keyIndex, object->values_)) ++count;
    }
    std::size_t result = std::size_t(std::max<std::int64_t>(count, 0));
    if (request.fetchLimit()) result = std::min(result, request.fetchLimit());
    return result;
}

bool NSManagedObjectContext::save(NSError* error) {
    if (!hasChanges()) return true;
    SQLiteStore* store = coordinator_ ? coordinator_->store() : nullptr;
    if (!store) {
        if (error) *error = noStoreError();
        return false;
    }
    StoreChanges changes;
    for (const auto& object : inserted_) changes.inserts.push_back({&object->entity(), object->values_});
    for (const auto& object : updated_) {
        StoreChanges::Update update{&object->entity(), object->rowid_, {}};
        for (std::size_t i = 0; i < object->values_.size(); ++i) {
            const Value& now = object->values_[i];
            const Value& before = object->committed_[i];
            const bool same = (now.isNone() && before.isNone()) || (now.type() == before.type() && now == before);
            if (!same) update.values.emplace_back(i, now);
        }
        // Pushed even when no attribute differs, because the loop after saving pairs
        // changes.updates[i] with updated_[i].
        changes.updates.push_back(std::move(update));
    }
    for (const auto& object : deleted_)
        if (object->rowid_) changes.deletes.push_back({&object->entity(), object->rowid_});

    std::vector<std::int64_t> rowids;
    // On failure nothing in the context has changed yet, so the flags and lists are intact and
    // save can be called again.
    if (!store->save(changes, &rowids, error)) return false;

    for (std::size_t i = 0; i < inserted_.size(); ++i) {
        auto& object = inserted_[i];
        // The rowids are read by position, in the order the inserts were pushed; the rowid must be
        // in place before registerObject builds the key from it.
        object->rowid_ = rowids[i];
        object->committed_ = object->values_;
        object->inserted_ = false;
        registerObject(object);
    }
    for (std::size_t i = 0; i < updated_.size(); ++i) {
        auto& object = updated_[i];
        object->committed_ = object->values_;
        object->updated_ = false;
        // What the store held unread is written over now.
        for (const auto& change : changes.updates[i].values)
            std::erase_if(object->unreadable_, [&change](const auto& entry) { return entry.first == change.first; });
    }
    for (auto& object : deleted_) {
        registered_.erase(Key{&object->entity(), object->rowid_});
        object->deleted_ = false;
        object->context_.reset();
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    return true;
}

void NSManagedObjectContext::rollback() {
    for (auto& object : inserted_) {
        // An unsaved record leaves the context but keeps its values, so it can be inserted again.
        object->inserted_ = false;
        object->context_.reset();
    }
    for (auto& object : updated_) {
        object->values_ = object->committed_;
        object->updated_ = false;
    }
    for (auto& object : deleted_) {
        if (!object->fault_) object->values_ = object->committed_;
        object->deleted_ = false;
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
}

void NSManagedObjectContext::refreshObject(const NSManagedObjectPtr& object, bool mergeChanges) {
    // An inserted record has no row to load again, and a deleted one waits for save or rollback.
    if (!object || object->context_.lock().get() != this || object->inserted_ || object->deleted_) return;
    if (object->updated_) {
        // Keeping the edits means leaving the record entirely as it is, loaded and listed.
        if (mergeChanges) return;
        object->updated_ = false;
        removeObject(updated_, object.get());
    }
    object->becomeFault();
}
