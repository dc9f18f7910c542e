/*
 * Builds the list of fields that logs on to a saved server, sends it and takes the token from the
 * reply. parameters walks the configured fields in order and either fills the list or names the
 * first obstacle. send shows that obstacle through refuse, or passes the list to the bridge caller
 * with a handler wrapped by takingToken. That wrapper sets the application token before any
 * callback of the caller runs.
 */
#include "bridge/ServerLogOn.h"

#include "bridge/BridgeDebugLog.h"
#include "bridge/ReplyContent.h"
#include "foundation/CryptoHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/StringEncryption.h"
#include "platform/foundation/NSAssert.h"

namespace {

// Used both when there is no token and when the token cannot encrypt a password. Like the other
// refusal texts it is the key refuse looks up for translation, so a change of wording changes the
// key.
const char* const noSession = "There is no bridge session: log on to the bridge first.";

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

// A stored password made ready for the wire: "" when there is none (`required` refuses
// instead), else its clear text encrypted under the token. `refusal` is set when it cannot go.
Value passwordForLogOn(const std::optional<std::string>& stored, const std::string& token, bool required,
                       const char* unreadable, std::string& refusal) {
    std::optional<std::string> clear;
    // With nothing stored, `clear` stays empty and decryption is skipped. A stored password that
    // decrypts to an empty text then takes the same path as an absent one.
    if (!isEmpty(stored)) {
        clear = CryptoHelper::decrypt(*stored);
        if (!clear) {
            refusal = unreadable;
            return Value();
        }
    }
    if (isEmpty(clear)) {
        // The "" returned below is not sent in this case, because parameters checks the refusal
        // before it adds the value.
        if (required) refusal = "The saved server has no password.";
        return Value("");
    }
    // Only a token too short to key the cipher fails here.
    auto encrypted = StringEncryption::EncryptString(*clear, token);
    if (!encrypted) {
        refusal = noSession;
        return Value();
    }
    return Value(*encrypted);
}

}  // namespace

ServerLogOn::ServerLogOn(std::string type, std::vector<Field> fields, std::string serverMissing)
    : type_(std::move(type)), fields_(std::move(fields)), serverMissing_(std::move(serverMissing)) {}

ServerLogOn::Parameters ServerLogOn::parameters(const Server& server, const std::optional<std::string>& token) const {
    // The list exists even when the log-on is refused, and then holds just the fields before the
    // failing one, so a caller must look at the refusal first.
    Parameters made{std::make_shared<Array>(), {}};
    if (!token) {
        made.refusal = noSession;
        return made;
    }
    // Each field adds exactly one entry, so the list has the order and length of fields_: Server,
    // Port, SessionToken gives three entries with the token third. Skipping a field instead of
    // sending "" would shift all that follow.
    for (const Field field : fields_) {
        Value value;
        switch (field) {
        case Field::Server:
            // The refusal text must not be empty, since the test after the switch takes an empty
            // one for success.
            if (isEmpty(server.server())) made.refusal = serverMissing_;
            else value = Value(*server.server());
            break;
        case Field::Port:
            // Only the presence of a port is tested, not its number.
            if (!server.port()) made.refusal = "The saved server has no port.";
            else value = Value(static_cast<long long>(*server.port()));
            break;
        case Field::User:
            if (isEmpty(server.user())) made.refusal = "The saved server has no user name.";
            else value = Value(*server.user());
            break;
        case Field::Database:
            if (isEmpty(server.database())) made.refusal = "The saved server has no database.";
            else value = Value(*server.database());
            break;
        // The record's `database` serves as the character set here; unlike for Field::Database, an
        // absent one is sent as "" and does not refuse.
        case Field::Charset: value = Value(server.database().value_or("")); break;
        case Field::Domain:
            if (isEmpty(server.domain())) made.refusal = "The saved server has no domain.";
            else value = Value(*server.domain());
            break;
        case Field::Password:
        case Field::RequiredPassword:
            value = passwordForLogOn(server.password(), *token, field == Field::RequiredPassword,
                                     "The saved server's password cannot be read.", made.refusal);
            break;
        case Field::DatabasePassword:
            // For this field `database` holds an encrypted password, so it is decrypted and
            // encrypted again like the server password, and may be absent.
            value = passwordForLogOn(server.database(), *token, false, "The saved database password cannot be read.",
                                     made.refusal);
            break;
        // A record that does not say whether it uses Windows authentication counts as "N".
        case Field::WindowsAuthentication: value = Value(server.winauth().value_or(false) ? "S" : "N"); break;
        case Field::SessionToken: value = Value(*token); break;
        }
        // The first field that fails is the one the user hears of.
        if (!made.refusal.empty()) return made;
        made.list->push_back(std::move(value));
    }
    return made;
}

void ServerLogOn::send(const ServerPtr& server, BridgeCaller::Delegate delegate, BridgeCaller::ResponseHandler responseHnadler,
                       const std::string& url, std::function<void()> onToken) const {
    NSParameterAssert(server);
    Parameters made = parameters(*server, BridgeCaller::Token());
    // After a refusal neither the delegate nor the handler is called; the alert and the debug log
    // are the only signs of it.
    if (!made.refusal.empty()) {
        refuse(type_, "GetToken", made.refusal);
        return;
    }
    auto handler = takingToken(std::move(responseHnadler), std::move(onToken));
    if (url.empty())
        BridgeCaller::InvokeSingle(type_, "GetToken", made.list, tokenNeed(), std::move(delegate), std::move(handler), Value(), false);
    else
        BridgeCaller::InvokeSingleAt(url, type_, "GetToken", made.list, tokenNeed(), std::move(delegate), std::move(handler), Value(),
                                     false);
}

// The log gets the text as passed in, while the alert shows its translation.
void ServerLogOn::refuse(const std::string& type, const std::string& method, const std::string& refusal) {
    writeBridgeDebugLog("not sent: " + type + " " + method + ": " + refusal);
    MessageHelper::ShowMessage(LocalizedStrings::getLocalizedString(refusal), true);
}

// As a token need it also refuses a text without a visible character, and this sentence replaces
// the ones ReplyNeed would make.
ReplyNeed ServerLogOn::tokenNeed() { return ReplyNeed::token("The server's log-on reply holds no token."); }

BridgeCaller::ResponseHandler ServerLogOn::takingToken(BridgeCaller::ResponseHandler responseHnadler, std::function<void()> onToken) {
    // The closure owns both callbacks, so they stay alive after send has returned. Either may be
    // empty and is tested before its call.
    return [responseHnadler = std::move(responseHnadler), onToken = std::move(onToken)](const BridgeResponsePtr& response) {
        // A refusal, or a reply without a token, has been told.
        const std::optional<std::string> token = replyText(response);
        if (!token) return;
        // Set first, so that onToken and the handler already find the new token in place.
        BridgeCaller::setAppToken(*token);
        if (onToken) onToken();
        if (responseHnadler) responseHnadler(response);
    };
}
