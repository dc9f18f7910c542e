#pragma once

// A saved bridge connection: the companion program on a Windows machine through which every
// server is reached. Records live in the application's one object-store context.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/NSEntityDescription.h"
#include "platform/store/NSFetchRequest.h"
#include "platform/store/NSManagedObject.h"

class Bridge;
using BridgePtr = std::shared_ptr<Bridge>;

class Bridge : public NSManagedObject {
public:
    // A record in no context; Add() makes one in the context.
    Bridge();

    // The entity "Bridge" of the Stelvane model.
    static std::shared_ptr<const NSEntityDescription> entityDescription();
    static const PropertyTable& classProperties() { return entityDescription()->propertyTable(); }

    // The saved bridges, after discarding every unsaved change of the context (also those of
    // other entities), in the order the store gives them. Empty when the fetch fails.
    static std::vector<BridgePtr> GetBridges();
    // A new bridge inserted into the context, unsaved: id = Count() + 1 counted after the
    // insertion (n saved bridges give n + 2), port 12345, timeout 15. When the count fails
    // the record is taken out again and "STVException" is raised.
    static BridgePtr Add();
    static NSFetchRequest GetFetchRequest();
    // The bridges of the context, unsaved inserts included; a counting error raises
    // "STVException".
    static std::int64_t Count();
    // The application delegate's saveContext.
    bool Save();
    // Deletes the record and saves.
    static bool Delete(const BridgePtr& bridge);

    std::optional<std::int64_t> id() const { return integerAttribute(Id); }
    void setId(std::optional<std::int64_t> value);
    std::optional<std::string> server() const { return stringAttribute(ServerName); }
    void setServer(std::optional<std::string> value);
    std::optional<std::int64_t> port() const { return integerAttribute(Port); }
    void setPort(std::optional<std::int64_t> value);
    std::optional<bool> ssl() const { return booleanAttribute(Ssl); }
    void setSsl(std::optional<bool> value);
    std::optional<std::int64_t> timeout() const { return integerAttribute(Timeout); }
    void setTimeout(std::optional<std::int64_t> value);
    std::optional<std::string> userid() const { return stringAttribute(Userid); }
    void setUserid(std::optional<std::string> value);
    // The bridge password's MD5 digest in lower-case hexadecimal, never the password.
    std::optional<std::string> password() const { return stringAttribute(Password); }
    void setPassword(std::optional<std::string> value);

private:
    enum Attribute : std::size_t { Id, ServerName, Port, Ssl, Timeout, Userid, Password };
};
