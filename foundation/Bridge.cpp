/*
 * Maps a bridge connection onto a stored record. The entity description names the attributes, and
 * the setters write them through the indexes of the Attribute enum. Fetching, counting, saving and
 * deleting are handed to shared store helpers, with GetFetchRequest serving both the list and the
 * count.
 */
#include "foundation/Bridge.h"

#include "foundation/NSManagedObjectContext+Operations.h"

Bridge::Bridge() : NSManagedObject(entityDescription()) {}

std::shared_ptr<const NSEntityDescription> Bridge::entityDescription() {
    // Built on the first call and shared afterwards. The attributes stand in the same order as the
    // Attribute enum, so keep the two in step when adding one.
    static const auto entity = NSEntityDescription::declare<Bridge>("Bridge")
                                   .attribute("id", NSInteger64AttributeType)
                                   .attribute("server", NSStringAttributeType)
                                   .attribute("port", NSInteger64AttributeType)
                                   .attribute("ssl", NSBooleanAttributeType)
                                   .attribute("timeout", NSInteger64AttributeType)
                                   .attribute("userid", NSStringAttributeType)
                                   .attribute("password", NSStringAttributeType)
                                   .build();
    return entity;
}

std::vector<BridgePtr> Bridge::GetBridges() {
    return reloadRecords<Bridge>(GetFetchRequest());
}

BridgePtr Bridge::Add() {
    // The count is passed as a function, not a number, so the helper can run it after the
    // insertion.
    auto bridge = insertNumberedRecord<Bridge>("Bridge", [] { return Count(); });
    if (!bridge) return nullptr;
    // Starting values for a new record; they stay unsaved until Save is called.
    bridge->setPort(12345);
    bridge->setTimeout(15);
    return bridge;
}

NSFetchRequest Bridge::GetFetchRequest() { return NSFetchRequest("Bridge"); }

std::int64_t Bridge::Count() { return countOrRaise(GetFetchRequest()); }

bool Bridge::Save() { return commit(); }

bool Bridge::Delete(const BridgePtr& bridge) { return deleteAndCommit(bridge); }

// In this and the other setters, nullopt stores an empty Value, which clears the attribute.
void Bridge::setId(std::optional<std::int64_t> value) { setAttributeValue(Id, value ? Value(static_cast<long long>(*value)) : Value()); }
void Bridge::setServer(std::optional<std::string> value) { setAttributeValue(ServerName, value ? Value(*value) : Value()); }
void Bridge::setPort(std::optional<std::int64_t> value) { setAttributeValue(Port, value ? Value(static_cast<long long>(*value)) : Value()); }
void Bridge::setSsl(std::optional<bool> value) { setAttributeValue(Ssl, value ? Value(*value) : Value()); }
void Bridge::setTimeout(std::optional<std::int64_t> value) {
    setAttributeValue(Timeout, value ? Value(static_cast<long long>(*value)) : Value());
}
void Bridge::setUserid(std::optional<std::string> value) { setAttributeValue(Userid, value ? Value(*value) : Value()); }
void Bridge::setPassword(std::optional<std::string> value) { setAttributeValue(Password, value ? Value(*value) : Value()); }
