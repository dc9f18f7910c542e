#pragma once

// The log-on of one kind of saved server through the bridge: "GetToken" on the module's
// connection service with the module's own list of the record's fields, position by position.
// Passwords never travel as stored: each is decrypted with the application's key and
// encrypted again under the session token, which also goes last.
//
// The list is checked before anything is sent, since the bridge reads it by position: a
// required field the record lacks or leaves empty, a stored password that does not decrypt,
// or no session refuses the log-on with a text saying which. An optional password that is
// absent or empty goes as "".
//
// The reply: Success with a text in Rows[0] makes that the application token, then the
// caller's handler runs. Success without one is told by the bridge client, "The server's
// log-on reply holds no token.", as a refusal's message is. Either way the token of the
// previous log-on stays and the handler is not called. Main queue.

#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeCaller.h"
#include "foundation/Server.h"
#include "platform/foundation/Value.h"

class ServerLogOn {
public:
    enum class Field {
        Server,                 // required text
        Port,                   // required number
        User,                   // required text
        Database,               // required text (the DB2 database)
        Charset,                // `database` or "" (the MySQL character set)
        Domain,                 // required text
        Password,               // re-encrypted, or "" when there is none
        RequiredPassword,       // re-encrypted; none refuses
        DatabasePassword,       // `database` re-encrypted, or "" (the Access database password)
        WindowsAuthentication,  // "S" when `winauth` is on, else "N"
        SessionToken,
    };

    // What a refused list lacks, for the user; empty when the list can go.
    struct Parameters {
        MutableArray list;
        std::string refusal;
    };

    // `serverMissing`: the text for a record without its `server` field.
    ServerLogOn(std::string type, std::vector<Field> fields,
                std::string serverMissing = "The saved server has no server name.");

    const std::string& type() const { return type_; }
    const std::vector<Field>& fields() const { return fields_; }

    // The list for the record under the session token.
    Parameters parameters(const Server& server, const std::optional<std::string>& token) const;

    // Sends the log-on to `url` ("" for the application's current endpoint). A refused list
    // is shown as an error alert and sends nothing. `onToken` runs after the token was
    // taken, before the handler.
    void send(const ServerPtr& server, BridgeCaller::Delegate delegate, BridgeCaller::ResponseHandler responseHnadler,
              const std::string& url = "", std::function<void()> onToken = nullptr) const;

    // The text of a refusal, shown and written to the debug log.
    static void refuse(const std::string& type, const std::string& method, const std::string& refusal);
    // What a log-on needs of its reply: a token.
    static ReplyNeed tokenNeed();
    // A handler that takes the token from a log-on reply, as described above.
    static BridgeCaller::ResponseHandler takingToken(BridgeCaller::ResponseHandler responseHnadler,
                                                     std::function<void()> onToken = nullptr);

private:
    std::string type_;
    std::vector<Field> fields_;
    std::string serverMissing_;
};
