/*
 * Stores server connections as records of the "Server" entity and finds, counts and filters them.
 * The entity description names the attributes, and the setters turn optionals into Values and
 * write them by enum position. Lookups and counting share the fetch requests built here. Adding a
 * record leaves it unsaved until a save, and fetching by type drops unsaved changes, so edits
 * worth keeping must be saved first.
 */
#include "foundation/Server.h"

#include "foundation/NSManagedObjectContext+Operations.h"
#include "platform/store/NSPredicate.h"

namespace {

// An empty optional becomes an empty Value, while 0 stays a real number: number(0) holds 0,
// number(nullopt) holds nothing.
Value number(std::optional<std::int64_t> value) { return value ? Value(static_cast<long long>(*value)) : Value(); }
Value text(std::optional<std::string> value) { return value ? Value(std::move(*value)) : Value(); }
Value flag(std::optional<bool> value) { return value ? Value(*value) : Value(); }

}  // namespace

Server::Server() : NSManagedObject(entityDescription()) {}

std::shared_ptr<const NSEntityDescription> Server::entityDescription() {
    // Built once, on the first call, and shared afterwards. The attributes stand in the same order
    // as the Attribute enum in the header, whose enumerators the accessors pass, so a new
    // attribute belongs at the same place in both.
    static const auto entity = NSEntityDescription::declare<Server>("Server")
                                   .attribute("id", NSInteger64AttributeType)
                                   .attribute("name", NSStringAttributeType)
                                   .attribute("type", NSInteger64AttributeType)
                                   .attribute("server", NSStringAttributeType)
                                   .attribute("port", NSInteger64AttributeType)
                                   .attribute("database", NSStringAttributeType)
                                   .attribute("domain", NSStringAttributeType)
                                   .attribute("user", NSStringAttributeType)
                                   .attribute("password", NSStringAttributeType)
                                   .attribute("winauth", NSBooleanAttributeType)
                                   .attribute("ssl", NSBooleanAttributeType)
                                   .build();
    return entity;
}

std::vector<ServerPtr> Server::GetServer(std::int64_t type) {
    return reloadRecords<Server>(GetFetchRequest(type));
}

ServerPtr Server::Add() {
    // The count goes in as a callable because it has to run after the insertion. With three
    // servers present it then sees four, and the new id is 5.
    return insertNumberedRecord<Server>("Server", [] { return Count(); });
}

NSFetchRequest Server::GetFetchRequest() { return NSFetchRequest("Server"); }

NSFetchRequest Server::GetFetchRequest(std::int64_t type) {
    NSFetchRequest request("Server");
    request.setPredicate(NSPredicate::predicateWithFormat("type == %@", {Value(static_cast<long long>(type))}));
    return request;
}

// Uses the request without a type filter, so ids are numbered across all server types together.
std::int64_t Server::Count() { return countOrRaise(GetFetchRequest()); }

bool Server::Save() { return commit(); }

bool Server::Delete(const ServerPtr& server) { return deleteAndCommit(server); }

std::function<bool(const Server&)> Server::searchBlock(const std::string& text) {
    // The text is passed as an argument and not joined into the format, so quotes or percent signs
    // in it are not parsed as predicate syntax.
    auto predicate = NSPredicate::predicateWithFormat("SELF contains[cd] %@", {Value(text)});
    // The predicate is captured by copy, so the returned function may outlive this call. SELF is
    // the name value here, not the record: "sql" matches a server named "MySQL test".
    return [predicate](const Server& server) { return predicate.evaluateWithObject(server.valueForKey("name")); };
}

void Server::setId(std::optional<std::int64_t> value) { setAttributeValue(Id, number(value)); }
void Server::setName(std::optional<std::string> value) { setAttributeValue(Name, text(std::move(value))); }
void Server::setType(std::optional<std::int64_t> value) { setAttributeValue(Type, number(value)); }
// The enumerator is ServerName because C++ forbids an unscoped enumerator with the name of its
// class; the stored key is still "server".
void Server::setServer(std::optional<std::string> value) { setAttributeValue(ServerName, text(std::move(value))); }
void Server::setPort(std::optional<std::int64_t> value) { setAttributeValue(Port, number(value)); }
void Server::setDatabase(std::optional<std::string> value) { setAttributeValue(Database, text(std::move(value))); }
void Server::setDomain(std::optional<std::string> value) { setAttributeValue(Domain, text(std::move(value))); }
void Server::setUser(std::optional<std::string> value) { setAttributeValue(User, text(std::move(value))); }
// Does no encryption itself, so the caller passes the encrypted text form.
void Server::setPassword(std::optional<std::string> value) { setAttributeValue(Password, text(std::move(value))); }
void Server::setWinauth(std::optional<bool> value) { setAttributeValue(Winauth, flag(value)); }
void Server::setSsl(std::optional<bool> value) { setAttributeValue(Ssl, flag(value)); }
