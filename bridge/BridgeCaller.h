#pragma once

// The one road to the bridge. Every call names a .NET service type and method with positional
// parameters and states what its screen needs of the reply (ReplyNeed.h); the right token goes
// in as parameter 0; the body is posted as JSON and the reply comes back as a BridgeResponse on
// the main queue: a reply with Success NO shows the bridge's message in an error alert (one that
// gives none says in words that the call failed), and so does one with Success that lacks what
// its call needs, in words saying what it lacks, which then reaches the screen as a refusal; the
// requesting screen hears requestCompleted and the caller's handler gets the response.
// Transport failures reach only the screen. The screen hears requestStarted on the main queue
// too, before the outcome.
//
// Class-level state only: the endpoints, the time-out, the session token of the bridge log-on
// and the token of the last server log-on. It belongs to the main queue, as do the log-ons.
//
// Calls may be made from any thread: one from another thread is made on the main queue while
// its thread waits (what making it raises comes out there). A synchronous call blocks its
// thread until the main queue has delivered the outcome, then answers the response: with its
// error after a transport failure, and as far as it was filled after an exception's alert.
// The main thread would never deliver it: made there, a synchronous call is not sent and
// answers at once with an error (its screen hears of it as of a failure).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/BridgeCallerProtocol.h"
#include "bridge/BridgeRequest.h"
#include "bridge/BridgeResponse.h"
#include "bridge/ReplyNeed.h"
#include "foundation/Bridge.h"
#include "foundation/Server.h"
#include "platform/foundation/Value.h"

class BridgeCaller {
public:
    BridgeCaller() = delete;

    using Delegate = std::weak_ptr<BridgeCallerProtocol>;
    using ResponseHandler = BridgeResponseHandler;

    static constexpr const char* AuthenticationType = "DuzoRiriva.Service.Authentication, DuzoRiriva.Service";

    // ----- State -----
    static std::optional<std::string> Token();
    static void setToken(std::optional<std::string> token);
    static std::optional<std::string> AppToken();
    static void setAppToken(std::optional<std::string> token);
    // Seconds; 0 until a bridge is set.
    static double TimeOut();
    static std::string UrlBridge();
    static std::string UrlBridgeMatrix();

    // "<http|https>://<server>:<port>/api/Bridge" and ".../api/BridgeMatrix" of the record, its
    // time-out, then resetBridgeUrl.
    static void setBridgeUrl(const BridgePtr& bridge);
    // Points the application delegate's current endpoints back at the bridge's own.
    static void resetBridgeUrl();

    // ----- Log-ons -----
    // Bridge log-on with the record's user and stored password digest. On Success YES the first
    // row becomes Token and the handler (required) is called; otherwise it is not.
    static void GetToken(const BridgePtr& bridge, Delegate delegate, ResponseHandler responseHandler);

    // Server log-ons (bridge/ServerLogOn.h says how each list is checked and the reply taken):
    // on the module's connection service, "GetToken" with the record's fields, passwords
    // encrypted under Token, Token last. A list that cannot go sends nothing and tells the
    // user which field is wrong; neither handler nor delegate hears of it. The handler runs
    // only once the reply's Rows[0] has become AppToken.
    //   [server, port, user, password or "", Token]: any module that logs on so (PostgreSQL).
    static void GetAppToken(const std::string& type, const std::string& method, const ServerPtr& server, Delegate delegate,
                            ResponseHandler responseHandler);
    //   [server, port, user, charset or "", password or "", Token]
    static void GetMySqlToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    //   [server, port, user, password or "", Token]
    static void GetPostgreSqlToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    //   [server, user, password or "", "S"/"N" for Windows Authentication, Token]
    static void GetOracleToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    static void GetSqlServerToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    //   [server, port, database, user, password or "", Token]
    static void GetDB2Token(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    //   [file path, user, password or "", database password or "", Token]
    static void GetAccessToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    //   [machine, user, password, domain, Token]; every field required.
    static void GetWindowsToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    //   [TFS URL, user, password, Token]; every field required.
    static void GetTFSToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);
    // The Visual Studio machine runs a bridge of its own, which both calls go to directly:
    // "InitBridgeServer" [saved bridge's server, port, "S"/"N" for its SSL, Token, "S"/"N" for
    // certificate checking], then, once that succeeded, "GetToken" [server, user, password,
    // Token]. The saved bridge is the one setBridgeUrl was last given. Only after "GetToken"
    // succeeded do the application's current endpoints move to the machine (resetBridgeUrl
    // moves them back); a refusal leaves them on the saved bridge. A machine reached without
    // SSL would see the session token in clear: the user confirms first, "Cancel" sends
    // nothing.
    static void GetVisualStudioToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler);

    // ----- Calls; each answers the response when synchronous, else nullptr -----
    // `need`: what the caller needs of a reply with Success.
    // The parameters exactly as given.
    static BridgeResponsePtr InvokeSingle(const std::string& type, const std::string& method, MutableArray parameters,
                                          ReplyNeed need, Delegate delegate, ResponseHandler responseHnadler, Value tag,
                                          bool synchronous);
    // Inserts the token (Token when std::nullopt) at index 0 of the caller's own list.
    static BridgeResponsePtr InvokeSingle(std::optional<std::string> token, const std::string& type, const std::string& method,
                                          MutableArray parameters, ReplyNeed need, Delegate delegate,
                                          ResponseHandler responseHandler, Value tag, bool synchronous);
    // The parameters exactly as given, to that endpoint instead of the application's current one.
    static BridgeResponsePtr InvokeSingleAt(const std::string& url, const std::string& type, const std::string& method,
                                            MutableArray parameters, ReplyNeed need, Delegate delegate,
                                            ResponseHandler responseHnadler, Value tag, bool synchronous);
    static BridgeResponsePtr InvokeAppSingle(const std::string& type, const std::string& method, MutableArray parameters,
                                             ReplyNeed need, Delegate delegate, ResponseHandler responseHandler, Value tag,
                                             bool synchronous);
    static BridgeResponsePtr InvokeAppSingle(const std::string& type, const std::string& method, MutableArray parameters,
                                             ReplyNeed need, Delegate delegate, ResponseHandler responseHandler, Value tag);
    // A matrix call: `Parameters` are applied by key to the matrix body ("Tables", "PageSize",
    // "Id"; another key raises NSUnknownKeyException here), `ExtraParam` gets the token.
    static BridgeResponsePtr InvokeMatrix(std::optional<std::string> token, const std::string& type, const std::string& Method,
                                          const Dictionary& Parameters, MutableArray ExtraParam, ReplyNeed need,
                                          Delegate delegate, ResponseHandler responseHandler, Value tag, bool synchronous);
    static BridgeResponsePtr InvokeAppMatrix(const std::string& type, const std::string& Method, const Dictionary& Parameters,
                                             MutableArray ExtraParam, ReplyNeed need, Delegate delegate,
                                             ResponseHandler responseHandler, Value tag, bool synchronous);
    static BridgeResponsePtr InvokeAppMatrix(const std::string& type, const std::string& Method, const Dictionary& Parameters,
                                             MutableArray ExtraParam, ReplyNeed need, Delegate delegate,
                                             ResponseHandler responseHandler, Value tag);

    // The request's own need is checked. requestType 0 -> invokeSingle, 1 -> invokeMatrix,
    // anything else sends nothing.
    static BridgeResponsePtr Invoke(const BridgeRequestPtr& request);
    static BridgeResponsePtr invokeSingle(const BridgeRequestPtr& request);
    static BridgeResponsePtr invokeMatrix(const BridgeRequestPtr& request);
    // Posts the request's body to the URL. A body JSON cannot hold raises
    // NSInvalidArgumentException before anything is sent.
    static BridgeResponsePtr JSONPost(const std::string& url, const BridgeRequestPtr& request);

    // A plain GET of a JSON document (the maker's lists): the block gets the parsed value (Nil
    // for an empty body), or an empty array on any failure, on the main queue.
    static void SimpleJSONGet(const std::string& url, std::function<void(const Value& JSON)> datareceived);
};
