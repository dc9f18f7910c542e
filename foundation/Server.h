#pragma once

// A saved server connection of one of the nine server types (1 MySQL, 2 SQL Server, 3 Oracle,
// 4 PostgreSQL, 5 DB2, 6 Windows, 7 TFS, 8 Visual Studio, 9 Access), reached through a
// bridge.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/NSEntityDescription.h"
#include "platform/store/NSFetchRequest.h"
#include "platform/store/NSManagedObject.h"

class Server;
using ServerPtr = std::shared_ptr<Server>;

class Server : public NSManagedObject {
public:
    Server();

    // The entity "Server" of the Stelvane model.
    static std::shared_ptr<const NSEntityDescription> entityDescription();
    static const PropertyTable& classProperties() { return entityDescription()->propertyTable(); }

    // The saved servers of one type, after discarding every unsaved change of the context.
    // Empty when the fetch fails.
    static std::vector<ServerPtr> GetServer(std::int64_t type);
    // A new server inserted into the context, unsaved, with id = Count() + 1 counted after the
    // insertion; the module sets the type and its defaults. When the count fails the record is
    // taken out again and "STVException" is raised.
    static ServerPtr Add();
    static NSFetchRequest GetFetchRequest();
    // ... of the servers of one type ("type == %@").
    static NSFetchRequest GetFetchRequest(std::int64_t type);
    // The servers of every type in the context, unsaved inserts included. A counting error
    // raises "STVException", as for bridges: counting on as 0 would hand out a duplicate id.
    static std::int64_t Count();
    bool Save();
    static bool Delete(const ServerPtr& server);
    // A test that answers true when the server's name contains the text, ignoring case and
    // diacritics ("SELF contains[cd] %@" on the name).
    static std::function<bool(const Server&)> searchBlock(const std::string& text);

    std::optional<std::int64_t> id() const { return integerAttribute(Id); }
    void setId(std::optional<std::int64_t> value);
    std::optional<std::string> name() const { return stringAttribute(Name); }
    void setName(std::optional<std::string> value);
    std::optional<std::int64_t> type() const { return integerAttribute(Type); }
    void setType(std::optional<std::int64_t> value);
    // The type the store holds when it is no number (text another program wrote), which type()
    // reads as none; Nil otherwise.
    const Value& unreadableStoredType() const { return unreadableStoredValue(Type); }
    std::optional<std::string> server() const { return stringAttribute(ServerName); }
    void setServer(std::optional<std::string> value);
    std::optional<std::int64_t> port() const { return integerAttribute(Port); }
    void setPort(std::optional<std::int64_t> value);
    std::optional<std::string> database() const { return stringAttribute(Database); }
    void setDatabase(std::optional<std::string> value);
    std::optional<std::string> domain() const { return stringAttribute(Domain); }
    void setDomain(std::optional<std::string> value);
    std::optional<std::string> user() const { return stringAttribute(User); }
    void setUser(std::optional<std::string> value);
    // The encrypted text form of the server password.
    std::optional<std::string> password() const { return stringAttribute(Password); }
    void setPassword(std::optional<std::string> value);
    std::optional<bool> winauth() const { return booleanAttribute(Winauth); }
    void setWinauth(std::optional<bool> value);
    std::optional<bool> ssl() const { return booleanAttribute(Ssl); }
    void setSsl(std::optional<bool> value);

private:
    enum Attribute : std::size_t { Id, Name, Type, ServerName, Port, Database, Domain, User, Password, Winauth, Ssl };
};
