/*
 * Sends calls to the bridge as JSON posts and brings their outcomes back on the main queue. A
 * public call hops there through onMainQueue, takes a token where its entry puts one in, gets a
 * body and reaches post, which starts the operation; deliverReply or deliverFailure then tells the
 * request's delegate and, for a reply that was read, the response handler. Tokens, time-out and
 * the bridge's addresses sit in one shared State, while the endpoints that calls go to are read
 * from the application delegate. A log-on therefore comes before the calls that need its address
 * or token.
 */
#include "bridge/BridgeCaller.h"

#include <tuple>
#include <utility>

#include "bridge/BridgeDebugLog.h"
#include "bridge/HTTPClient.h"
#include "bridge/JSONRequestOperation.h"
#include "bridge/MatrixRowsReader.h"
#include "bridge/ReplyContent.h"
#include "bridge/ServerLogOn.h"
#include "bridge/TransferErrorText.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/UIAlertView+Blocks.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/NSURLError.h"

namespace {

// The address of the saved bridge logged on to, which the Visual Studio log-on hands on.
struct SavedBridge {
    std::optional<std::string> server;
    std::optional<long long> port;
    bool ssl = false;
};

// Main queue only.
struct State {
    std::optional<std::string> token;
    std::optional<std::string> appToken;
    double timeOut = 0;
    // The bridge's own two endpoints, kept apart from those the application delegate holds: calls
    // go to the delegate's, which a Visual Studio log-on may point at its machine, and
    // resetBridgeUrl copies these back.
    std::string urlBridge;
    std::string urlBridgeMatrix;
    SavedBridge savedBridge;
};

State& state() {
    static State* shared = new State();
    return *shared;
}

// Where a thread that made a synchronous call waits for its outcome: the main queue fills in
// the response, then signals, whatever happened while delivering. One per call, made where the
// call leaves its thread and handed down to the post, which marks it sent once the request
// goes out (only then will the signal come). Its fields belong to the main queue until the
// signal.
struct SynchronousCall {
    DispatchSemaphore delivered;
    BridgeResponsePtr response;
    bool sent = false;
};
// nullptr: no thread waits for the call (an asynchronous one, or one made on the main thread).
using WaitingCall = std::shared_ptr<SynchronousCall>;

// The state a call reads belongs to the main queue: a call from another thread is made there
// while its thread waits, so that what making it raises comes out on that thread; a
// synchronous one then waits on for its outcome. A call comes through here once, at the
// public entry it was made through; what that entry runs on the main queue is handed the
// waiting call and never hops again.
template <class Make>
BridgeResponsePtr onMainQueue(bool synchronous, Make make) {
    // On the main thread there is no waiting call to hand down; post turns a synchronous request
    // away for that reason, since waiting here would stop the very queue that delivers.
    if (DispatchQueue::isMainThread()) return make(WaitingCall());
    auto call = synchronous ? std::make_shared<SynchronousCall>() : nullptr;
    BridgeResponsePtr answered;
    DispatchQueue::main()->sync([&] { answered = make(call); });
    // Waiting is right only if a signal will come. A synchronous call from another thread with an
    // empty url never gets as far as sent: failLocally's response is in answered and is returned
    // at once. With sent true, answered is nullptr and the response is the one the main queue left
    // in call.
    if (!call || !call->sent) return answered;
    call->delivered.wait();
    return call->response;
}

// Signals from its destructor, so the waiting thread is released however delivery ends. Made first
// in a callback, it goes last, after the delegate and the handler have run, so the released thread
// finds the response filled in. Without a waiting call it does nothing; copying is barred because
// a copy would signal a second time.
class ReleaseWhenDone {
public:
    explicit ReleaseWhenDone(std::shared_ptr<SynchronousCall> call) : call_(std::move(call)) {}
    ~ReleaseWhenDone() {
        if (call_) call_->delivered.signal();
    }
    ReleaseWhenDone(const ReleaseWhenDone&) = delete;
    ReleaseWhenDone& operator=(const ReleaseWhenDone&) = delete;

private:
    std::shared_ptr<SynchronousCall> call_;
};

std::string describe(const BridgeRequestPtr& request) {
    return request->bridgeType.value_or("") + " " + request->bridgeMethod.value_or("");
}

// The reason of an exception caught while delivering, as an error alert.
void showException(const std::string& reason) {
    writeBridgeDebugLog("exception while delivering a reply: " + reason);
    MessageHelper::ShowMessage(reason, true);
}

// Runs the block and turns an NSException or a std::exception into an error alert, so that neither
// leaves a main queue callback. What follows the throw inside the block is skipped, which
// deliverReply reckons with; a throw of another type passes through.
template <class Block>
void guarded(Block&& block) {
    try {
        block();
    } catch (const NSException& exception) {
        showException(exception.reason());
    } catch (const std::exception& exception) {
        showException(exception.what());
    }
}

// The application's current preferences decide when there are any. Only without them is the stored
// default read, where a missing entry counts as true. The setting is read anew for each operation,
// so a change holds from the next call.
bool sslValidationOn() {
    if (const auto& preferences = QuorAppDelegate::ApplicationDelegate()->currentPreferences()) return preferences->sslvalidation();
    // Not registered yet: validation is the default.
    const Value stored = NSUserDefaults::standardUserDefaults().objectForKey("sslvalidation");
    return stored.isNone() || stored.boolValue();
}

// With validation off, any server certificate is taken as it is.
void acceptAnyCertificate(URLConnectionOperation& operation) {
    operation.setAuthenticationAgainstProtectionSpaceBlock([](NSURLConnection&, const NSURLProtectionSpace&) { return true; });
    operation.setAuthenticationChallengeBlock([](NSURLConnection&, NSURLAuthenticationChallenge& challenge) {
        if (challenge.protectionSpace().authenticationMethod == NSURLAuthenticationMethodServerTrust)
            challenge.useCredential(NSURLCredential::credentialForTrust());
    });
}

// A call that cannot go out: its screen hears of the error as of a transport failure, a
// synchronous caller gets it at once.
BridgeResponsePtr failLocally(const BridgeRequestPtr& request, NSError error) {
    auto response = std::make_shared<BridgeResponse>();
    response->error = std::move(error);
    response->bridgeRequest = request;
    writeBridgeDebugLog("not sent: " + describe(request) + ": " + response->error->localizedDescription());
    // Posted, not called here, so the delegate hears only after the code now running on the main
    // queue has finished. An asynchronous caller gets nullptr, the same as for a call that went
    // out, and bridgeResponseHandler is not run.
    DispatchQueue::main()->asyncFor(request->delegate, [response](BridgeCallerProtocol& delegate) {
        guarded([&] { delegate.requestCompleted(response); });
    });
    return request->synchronous ? response : nullptr;
}

NSError callError(std::int64_t code, const std::string& description) {
    return NSError::withDescription(NSURLErrorDomain, code, LocalizedStrings::getLocalizedString(description));
}

// What a reply with Success NO tells the person: the bridge's own message, or, when it gives
// none (null, empty, nothing visible in it, or no reply body at all), that the call failed all
// the same.
std::string refusalText(const std::optional<std::string>& message) {
    if (message && hasVisibleCharacter(*message)) return *message;
    return LocalizedStrings::getLocalizedString("The bridge could not complete the request and gave no reason.");
}

// A reply with Success that lacks what its call needs is a failure all the same: told once, as
// a refusal is, and handed on as the refusal it is, so that nothing is built on it.
void refuseLacking(const BridgeRequestPtr& request, SingleResponse& reply, const std::string& lack) {
    writeBridgeDebugLog("lacking: " + describe(request) + ": " + lack);
    reply.Success = false;
    reply.Message = lack;
    MessageHelper::ShowMessage(lack, true);
}

// `rows`: what read a matrix reply's rows while it was parsed. `call`, for a synchronous
// caller, gets the response before anything else happens.
void deliverReply(const BridgeRequestPtr& request, const Value& JSON, MatrixRowsReader* rows, SynchronousCall* call) {
    auto response = std::make_shared<BridgeResponse>();
    // Given to the waiting call while still empty: both point at the same object, so what is
    // filled in below reaches the waiting thread, and there is a response for it even if reading
    // the reply throws.
    if (call) call->response = response;
    bool screenTold = false;
    guarded([&] {
        SingleResponsePtr reply;
        if (request->requestType == BridgeRequest::Matrix) {
            auto matrix = std::make_shared<MatrixResponse>();
            response->matrixResponse = matrix;
            matrix->FromDictionary(JSON, rows);
            reply = matrix;
        } else {
            reply = SingleResponse().FromDictionary(JSON);
            response->singleResponse = reply;
        }
        // A refusal by the bridge is shown and not checked against the request's need; a success
        // that fails the check is turned into a refusal. Either way the delegate and the handler
        // are still called, so both must look at Success before using the reply.
        if (!reply->Success) MessageHelper::ShowMessage(refusalText(reply->Message), true);
        else if (std::optional<std::string> lack = request->need.lackIn(*reply, request->bridgeMethod.value_or("")))
            refuseLacking(request, *reply, *lack);
        response->bridgeRequest = request;
        // Set before the delegate is called: should requestCompleted throw, the block below must
        // not tell the same screen twice. If FromDictionary or an alert throws instead, the flag
        // is still false and the screen is told there, with both replies cleared.
        screenTold = true;
        // The delegate goes first, then the handler, and a throw in the first skips the second. A
        // delegate that is gone is passed over and the handler still runs.
        if (auto delegate = request->delegate.lock()) delegate->requestCompleted(response);
        if (request->bridgeResponseHandler) request->bridgeResponseHandler(response);
    });
    // A reply that could not be read was told in its alert; the screen still stops waiting,
    // with neither a reply nor a second error to show.
    if (!screenTold) {
        guarded([&] {
            response->singleResponse = nullptr;
            response->matrixResponse = nullptr;
            response->bridgeRequest = request;
            if (auto delegate = request->delegate.lock()) delegate->requestCompleted(response);
        });
    }
}

// The response goes to the waiting call before the log and the delegate, so a throw in either
// still leaves a synchronous caller its error. bridgeResponseHandler is not called for a failed
// transfer.
void deliverFailure(const BridgeRequestPtr& request, const NSError& error, SynchronousCall* call) {
    guarded([&] {
        auto response = std::make_shared<BridgeResponse>();
        response->error = error;
        response->bridgeRequest = request;
        if (call) call->response = response;
        writeBridgeDebugLog("failed: " + describe(request) + ": " + error.localizedDescription());
        if (auto delegate = request->delegate.lock()) delegate->requestCompleted(response);
    });
}

BridgeRequestPtr newRequest(std::uint64_t type, const std::string& bridgeType, const std::string& method, MutableArray parameters,
                            ReplyNeed need, BridgeCaller::Delegate delegate, BridgeResponseHandler handler, Value tag,
                            bool synchronous) {
    auto request = std::make_shared<BridgeRequest>();
    request->need = std::move(need);
    request->requestType = type;
    request->bridgeType = bridgeType;
    request->bridgeMethod = method;
    // The list is shared with the caller, not cloned, so a token that insertToken later puts at
    // its front is in the request as well.
    request->methodParameters = std::move(parameters);
    request->delegate = std::move(delegate);
    request->bridgeResponseHandler = std::move(handler);
    request->tag = std::move(tag);
    request->synchronous = synchronous;
    return request;
}

// Inserts the token at index 0 of the caller's list; false when there is a list but no token.
bool insertToken(const std::optional<std::string>& token, const MutableArray& parameters) {
    if (!parameters) return true;
    // An app call without an AppToken arrives with std::nullopt and so goes out with the session
    // token; it fails only when both are missing. A null list has already passed without a token.
    // Inserting shifts the entries: ["a", "b"] becomes [token, "a", "b"]. A list used for two
    // calls would carry two tokens, so each call needs its own.
    const std::optional<std::string> inserted = token ? token : BridgeCaller::Token();
    if (!inserted) return false;
    parameters->insert(parameters->begin(), Value(*inserted));
    return true;
}

// Builds the body from the request's type, method and list; one already there is kept, so a
// caller's own body goes out as it is. The token has to be in the list before this runs.
void giveSingleBody(BridgeRequest& request) {
    if (request.singleRequest) return;
    auto body = std::make_shared<SingleRequest>();
    body->Type = request.bridgeType;
    body->Method = request.bridgeMethod;
    body->Parameters = request.methodParameters;
    request.singleRequest = body;
}

// The platform's codes for these two outcomes.
constexpr std::int64_t userAuthenticationRequired = -1013;
constexpr std::int64_t cannotLoadFromNetwork = -2000;

const char* const noSessionToken = "There is no bridge session: log on to the bridge first.";

// The two endpoints of a bridge at that address.
std::pair<std::string, std::string> endpointsOf(bool ssl, const Value& server, const Value& port) {
    const std::string scheme = ssl ? "https" : "http";
    return {stringWithFormat("%@://%@:%@/api/Bridge", scheme, server, port),
            stringWithFormat("%@://%@:%@/api/BridgeMatrix", scheme, server, port)};
}

}  // namespace

// ----- State -----

std::optional<std::string> BridgeCaller::Token() { return state().token; }

void BridgeCaller::setToken(std::optional<std::string> token) { state().token = std::move(token); }

std::optional<std::string> BridgeCaller::AppToken() { return state().appToken; }

void BridgeCaller::setAppToken(std::optional<std::string> token) { state().appToken = std::move(token); }

double BridgeCaller::TimeOut() { return state().timeOut; }

std::string BridgeCaller::UrlBridge() { return state().urlBridge; }

std::string BridgeCaller::UrlBridgeMatrix() { return state().urlBridgeMatrix; }

// Takes the saved bridge as the one in use: the endpoints, the time-out and the address a Visual
// Studio log-on passes on are replaced together, then the endpoints are copied to the application
// delegate. A missing ssl counts as off; a missing timeout becomes 0, for which post leaves the
// request's own time-out alone. The tokens are not touched.
void BridgeCaller::setBridgeUrl(const BridgePtr& bridge) {
    NSParameterAssert(bridge);
    const bool ssl = bridge->ssl().value_or(false);
    const Value server = bridge->server() ? Value(*bridge->server()) : Value();
    const Value port = bridge->port() ? Value(static_cast<long long>(*bridge->port())) : Value();
    std::tie(state().urlBridge, state().urlBridgeMatrix) = endpointsOf(ssl, server, port);
    state().timeOut = double(bridge->timeout().value_or(0));
    state().savedBridge = SavedBridge{bridge->server(), bridge->port() ? std::optional<long long>(*bridge->port()) : std::nullopt, ssl};
    resetBridgeUrl();
}

// Points the application's calls back at the bridge itself. postSingle and postMatrix read the
// delegate's two urls, not State, so after a Visual Studio log-on has switched them this brings
// later calls back. Calls already started keep the address they were made with.
void BridgeCaller::resetBridgeUrl() {
    auto delegate = QuorAppDelegate::ApplicationDelegate();
    delegate->setUrlBridge(UrlBridge());
    delegate->setUrlBridgeMatrix(UrlBridgeMatrix());
}

// ----- Log-ons -----

void BridgeCaller::GetToken(const BridgePtr& bridge, Delegate delegate, ResponseHandler responseHandler) {
    NSParameterAssert(bridge);
    NSParameterAssert(responseHandler);
    // Has to come before the call: InvokeSingle posts to the delegate's urlBridge, which is set
    // here.
    setBridgeUrl(bridge);
    auto parameters = std::make_shared<Array>();
    // A missing user or password is sent as null and not left out, so the user stays at index 0
    // and the password at index 1. The InvokeSingle overload used puts in no token, since this
    // call is what fetches it.
    parameters->push_back(bridge->userid() ? Value(*bridge->userid()) : Value::null());
    parameters->push_back(bridge->password() ? Value(*bridge->password()) : Value::null());
    InvokeSingle(AuthenticationType, "GetToken", parameters, ReplyNeed::token("The bridge's log-on reply holds no token."),
                 std::move(delegate),
                 [responseHandler](const BridgeResponsePtr& response) {
                     // A refusal, or a reply without a token, has been told.
                     const std::optional<std::string> token = replyText(response);
                     if (!token) return;
                     // Stored before responseHandler runs, so calls made from it find the new
                     // token. The delegate's requestCompleted has already run by then and cannot
                     // count on it.
                     setToken(*token);
                     responseHandler(response);
                 },
                 Value(), false);
}

namespace {

using Field = ServerLogOn::Field;

// Oracle and SQL Server log on alike.
ServerLogOn windowsAuthenticationLogOn(const char* type) {
    return ServerLogOn(type, {Field::Server, Field::User, Field::Password, Field::WindowsAuthentication, Field::SessionToken});
}

constexpr const char* visualStudioType = "Dornvale.Bridge.Windows.Token";

}  // namespace

void BridgeCaller::GetAppToken(const std::string& type, const std::string& method, const ServerPtr& server, Delegate delegate,
                               ResponseHandler responseHandler) {
    NSParameterAssert(server);
    const ServerLogOn logOn(type, {Field::Server, Field::Port, Field::User, Field::Password, Field::SessionToken});
    // Token() goes in here, for the SessionToken field, so the call below uses the overload that
    // inserts none. A refusal ends the log-on before anything is sent.
    auto made = logOn.parameters(*server, Token());
    if (!made.refusal.empty()) {
        ServerLogOn::refuse(type, method, made.refusal);
        return;
    }
    InvokeSingle(type, method, made.list, ServerLogOn::tokenNeed(), std::move(delegate),
                 ServerLogOn::takingToken(std::move(responseHandler)), Value(), false);
}

void BridgeCaller::GetMySqlToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn("Dornvale.Bridge.MySql.Connection, Dornvale.Bridge.MySql",
                                   {Field::Server, Field::Port, Field::User, Field::Charset, Field::Password, Field::SessionToken});
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

void BridgeCaller::GetPostgreSqlToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    GetAppToken("Dornvale.Bridge.PostgreSql.Connection, Dornvale.Bridge.PostgreSql", "GetToken", server, std::move(delegate),
                std::move(responseHnadler));
}

void BridgeCaller::GetOracleToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn = windowsAuthenticationLogOn("Dornvale.Bridge.Oracle.Connection, Dornvale.Bridge.Oracle");
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

void BridgeCaller::GetSqlServerToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn = windowsAuthenticationLogOn("Dornvale.Bridge.Sql.Connection, Dornvale.Bridge.Sql");
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

void BridgeCaller::GetDB2Token(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn("Dornvale.Bridge.DB2.Connection, Dornvale.Bridge.DB2",
                                   {Field::Server, Field::Port, Field::Database, Field::User, Field::Password, Field::SessionToken});
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

void BridgeCaller::GetAccessToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn("Dornvale.Bridge.Access.Connection, Dornvale.Bridge.Access",
                                   {Field::Server, Field::User, Field::Password, Field::DatabasePassword, Field::SessionToken},
                                   "The saved database has no file path.");
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

void BridgeCaller::GetWindowsToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn("Dornvale.Bridge.Windows.Token, Dornvale.Bridge.Windows",
                                   {Field::Server, Field::User, Field::RequiredPassword, Field::Domain, Field::SessionToken});
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

void BridgeCaller::GetTFSToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    static const ServerLogOn logOn("Dornvale.Bridge.TFS.Connection, Dornvale.Bridge.TFS",
                                   {Field::Server, Field::User, Field::RequiredPassword, Field::SessionToken},
                                   "The saved server has no TFS Url.");
    logOn.send(server, std::move(delegate), std::move(responseHnadler));
}

// Logs on in two steps at the server's own endpoint, not the bridge's. InitBridgeServer first
// passes it the saved bridge's address, the session token and the ssl settings; only after that
// succeeds does logOn.send follow, carrying a callback that switches the application's endpoints
// to the machine. The bridge's endpoints in State stay as they were, so resetBridgeUrl can undo
// the switch.
void BridgeCaller::GetVisualStudioToken(const ServerPtr& server, Delegate delegate, ResponseHandler responseHnadler) {
    NSParameterAssert(server);
    static const ServerLogOn logOn(visualStudioType, {Field::Server, Field::User, Field::RequiredPassword, Field::SessionToken});
    // Everything is checked before the user is asked anything.
    const auto token = Token();
    // A trial run: the list is dropped, only the refusal is kept, and the first one found is the
    // one shown. The code below dereferences the token, the server's name and port and the
    // bridge's server without another look, so a value added there needs its check here.
    std::string refusal = logOn.parameters(*server, token).refusal;
    if (refusal.empty() && !server->port()) refusal = "The saved server has no port.";
    // Copied, as the token is, so that both stay as they were checked even if another bridge is
    // chosen while the question is on screen.
    const SavedBridge bridge = state().savedBridge;
    if (refusal.empty() && !bridge.server) refusal = "No bridge is selected: log on to a bridge first.";
    if (!refusal.empty()) {
        ServerLogOn::refuse(visualStudioType, "InitBridgeServer", refusal);
        return;
    }
    const bool machineSsl = server->ssl().value_or(false);
    const auto machine = endpointsOf(machineSsl, Value(*server->server()), Value(static_cast<long long>(*server->port())));
    // A lambda because it runs either at once or from the alert's button, when this method has
    // returned; hence the captures by value. logOn is static and needs no capture.
    auto initBridgeServer = [server, delegate, responseHnadler, bridge, token, machine] {
        // For a bridge "host" on port 8080 with ssl, and validation on, the list is ["host", 8080,
        // "S", token, "S"]. Without a port the second entry is "", which keeps the later ones in
        // their places.
        auto parameters = std::make_shared<Array>(Array{Value(*bridge.server), bridge.port ? Value(*bridge.port) : Value(""),
                                                        Value(bridge.ssl ? "S" : "N"), Value(*token),
                                                        Value(sslValidationOn() ? "S" : "N")});
        // The machine's address is given outright because the application's endpoints are not
        // switched yet. If this call fails they stay as they are and no log-on follows.
        InvokeSingleAt(machine.first, visualStudioType, "InitBridgeServer", parameters, ReplyNeed::nothing(), delegate,
                       [server, delegate, responseHnadler, machine](const BridgeResponsePtr& response) {
                           if (!replySucceeded(response)) return;
                           logOn.send(server, delegate, responseHnadler, machine.first, [machine] {
                               auto application = QuorAppDelegate::ApplicationDelegate();
                               application->setUrlBridge(machine.first);
                               application->setUrlBridgeMatrix(machine.second);
                           });
                       },
                       Value(0), false);
    };
    if (machineSsl) {
        initBridgeServer();
        return;
    }
    const std::string question = LocalizedStrings::getMessageWithFormat(
        "The connection to %@ is not encrypted: the bridge's address and session token would travel as plain text. Log on anyway?",
        {Value(*server->server())});
    showWithTitle(LocalizedStrings::Confirmation(), question, LocalizedStrings::Cancel(), {LocalizedStrings::OK()},
                  [initBridgeServer](UIAlertView&, std::int64_t buttonIndex) {
                      // Index 0 is Cancel and 1 is OK, the first of the other buttons. On Cancel
                      // nothing is sent, and neither the delegate nor the handler is called.
                      if (buttonIndex == 1) initBridgeServer();
                  });
}

// ----- Calls -----

namespace {

// What the public calls do once on the main queue. `waiting`: the thread waiting for a
// synchronous call, if any.

BridgeResponsePtr post(const std::string& url, const BridgeRequestPtr& request, const WaitingCall& waiting) {
    // A request holding both bodies sends the single one; with neither, the body stays nil and
    // skips the check below.
    Value body;
    if (request->singleRequest) body = Value(request->singleRequest->toDictionary());
    else if (request->matrixRequest) body = Value(request->matrixRequest->toDictionary());
    std::string serialisingError;
    // Checked before the delegate is told of a start and before the call is marked sent, so a
    // value JSON cannot express raises to the caller and leaves no thread waiting for a signal.
    if (!body.isNil() && !body.toJSON(false, &serialisingError))
        NSException::raise(NSInvalidArgumentException, "Invalid type in JSON write: " + serialisingError);

    // The outcome is delivered on the main queue, which a waiting main thread would never run.
    if (request->synchronous && !waiting)
        return failLocally(request, callError(cannotLoadFromNetwork,
                                              "A synchronous bridge call cannot be made on the main thread: its reply is delivered there."));
    const auto endpoint = url.empty() ? std::nullopt : NSURL::URLWithString(url);
    if (!endpoint) return failLocally(request, callError(NSURLErrorBadURL, "No bridge is selected: log on to a bridge first."));

    const auto client = HTTPClient::clientWithBaseURL(endpoint);
    client->setParameterEncoding(JSONParameterEncoding);
    NSURLRequest postRequest = client->requestWithMethod("POST", endpoint->path(), body);
    if (const double timeOut = BridgeCaller::TimeOut(); timeOut > 0) postRequest.setTimeoutInterval(timeOut);

    // A matrix reply's rows are read while it is parsed, so that a large one is never held
    // whole as Values.
    auto rows = request->requestType == BridgeRequest::Matrix ? std::make_shared<MatrixRowsReader>() : nullptr;
    // The thread that waits for this call hears of its outcome through it.
    WaitingCall call = request->synchronous ? waiting : nullptr;
    // The blocks own what they need until the outcome: the request, the waiting call, and the rows
    // reader that the operation fills during parsing and deliverReply then uses. The request's
    // delegate is locked before use, so a screen that goes away meanwhile is simply not told.
    auto operation = JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(postRequest),
        [request, rows, call](const NSURLRequest&, const NSHTTPURLResponsePtr&, const Value& JSON) {
            ReleaseWhenDone release(call);
            deliverReply(request, JSON, rows.get(), call.get());
        },
        [request, call](const NSURLRequest&, const NSHTTPURLResponsePtr&, const NSError& error, const Value&) {
            ReleaseWhenDone release(call);
            deliverFailure(request, transferErrorInPersonsWords(error), call.get());
        });
    if (rows) operation->setJSONElementReader(rows);
    if (!sslValidationOn()) acceptAnyCertificate(*operation);
    // Posted before the call starts, so the screen hears of the start before the outcome.
    DispatchQueue::main()->asyncFor(request->delegate, [request](BridgeCallerProtocol& delegate) {
        guarded([&] { delegate.requestStarted(request); });
    });
    // Set after the last return through failLocally and before the start: from here on the signal
    // comes from one of the two blocks, so onMainQueue may wait. The nullptr returned below says
    // nothing of the outcome; a synchronous caller takes its response from call.
    if (call) call->sent = true;
    operation->start();
    return nullptr;
}

BridgeResponsePtr postSingle(const BridgeRequestPtr& request, const WaitingCall& waiting) {
    giveSingleBody(*request);
    // The endpoint is read at each call, so calls made after a log-on has switched it go to the
    // new address.
    return post(QuorAppDelegate::ApplicationDelegate()->urlBridge(), request, waiting);
}

BridgeResponsePtr postMatrix(const BridgeRequestPtr& request, const WaitingCall& waiting) {
    // A matrixRequest the caller already made is sent as it is, and requestProperties are then not
    // looked at. Otherwise they become named values of the body, set after its type, method and
    // parameter list.
    if (!request->matrixRequest) {
        auto body = std::make_shared<MatrixRequest>();
        body->Type = request->bridgeType;
        body->Method = request->bridgeMethod;
        body->Parameters = request->methodParameters;
        for (const auto& [key, value] : request->requestProperties) body->setValueForKey(key, value);
        request->matrixRequest = body;
    }
    return post(QuorAppDelegate::ApplicationDelegate()->urlBridgeMatrix(), request, waiting);
}

// requestType 0 -> single, 1 -> matrix, anything else sends nothing.
BridgeResponsePtr invoke(const BridgeRequestPtr& request, const WaitingCall& waiting) {
    // With any other type no delegate is told either; sent stays false, so a synchronous caller
    // gets nullptr without waiting.
    switch (request->requestType) {
    case BridgeRequest::Single: return postSingle(request, waiting);
    case BridgeRequest::Matrix: return postMatrix(request, waiting);
    default: return nullptr;
    }
}

// The token (Token when std::nullopt) at index 0 of the request's own list, then the call; a
// list without a token to put in fails here.
BridgeResponsePtr invokeWithToken(const std::optional<std::string>& token, const BridgeRequestPtr& request,
                                  const MutableArray& parameters, const WaitingCall& waiting) {
    // The token has to be in the list before invoke, which builds the body from it. Without one
    // the delegate hears of userAuthenticationRequired just as it would of a failed transfer.
    if (!insertToken(token, parameters)) return failLocally(request, callError(userAuthenticationRequired, noSessionToken));
    return invoke(request, waiting);
}

}  // namespace

BridgeResponsePtr BridgeCaller::InvokeSingle(const std::string& type, const std::string& method, MutableArray parameters,
                                             ReplyNeed need, Delegate delegate, ResponseHandler responseHnadler, Value tag,
                                             bool synchronous) {
    // Puts in no token: the list goes out as given. Building the request reads nothing from State,
    // so it is done on the calling thread and Invoke makes the hop.
    return Invoke(newRequest(BridgeRequest::Single, type, method, std::move(parameters), std::move(need), std::move(delegate),
                             std::move(responseHnadler), std::move(tag), synchronous));
}

BridgeResponsePtr BridgeCaller::InvokeSingle(std::optional<std::string> token, const std::string& type, const std::string& method,
                                             MutableArray parameters, ReplyNeed need, Delegate delegate,
                                             ResponseHandler responseHandler, Value tag, bool synchronous) {
    // The calling thread stands still until this lambda has returned, and it runs once, which is
    // why it may capture by reference and move the arguments out. The list alone is copied, not
    // moved: invokeWithToken puts the token into it after the request has taken it, and both must
    // mean the same list.
    return onMainQueue(synchronous, [&](const WaitingCall& waiting) {
        auto request = newRequest(BridgeRequest::Single, type, method, parameters, std::move(need), std::move(delegate),
                                  std::move(responseHandler), std::move(tag), synchronous);
        return invokeWithToken(token, request, parameters, waiting);
    });
}

BridgeResponsePtr BridgeCaller::InvokeSingleAt(const std::string& url, const std::string& type, const std::string& method,
                                               MutableArray parameters, ReplyNeed need, Delegate delegate,
                                               ResponseHandler responseHnadler, Value tag, bool synchronous) {
    auto request = newRequest(BridgeRequest::Single, type, method, std::move(parameters), std::move(need), std::move(delegate),
                              std::move(responseHnadler), std::move(tag), synchronous);
    // JSONPost sends the body it finds and builds none, so it is made here. No token is put in.
    giveSingleBody(*request);
    return JSONPost(url, request);
}

BridgeResponsePtr BridgeCaller::InvokeAppSingle(const std::string& type, const std::string& method, MutableArray parameters,
                                                ReplyNeed need, Delegate delegate, ResponseHandler responseHandler, Value tag,
                                                bool synchronous) {
    return onMainQueue(synchronous, [&](const WaitingCall& waiting) {
        auto request = newRequest(BridgeRequest::Single, type, method, parameters, std::move(need), std::move(delegate),
                                  std::move(responseHandler), std::move(tag), synchronous);
        return invokeWithToken(AppToken(), request, parameters, waiting);
    });
}

BridgeResponsePtr BridgeCaller::InvokeAppSingle(const std::string& type, const std::string& method, MutableArray parameters,
                                                ReplyNeed need, Delegate delegate, ResponseHandler responseHandler, Value tag) {
    return InvokeAppSingle(type, method, std::move(parameters), std::move(need), std::move(delegate), std::move(responseHandler),
                           std::move(tag), false);
}

BridgeResponsePtr BridgeCaller::InvokeMatrix(std::optional<std::string> token, const std::string& type, const std::string& Method,
                                             const Dictionary& Parameters, MutableArray ExtraParam, ReplyNeed need,
                                             Delegate delegate, ResponseHandler responseHandler, Value tag, bool synchronous) {
    return onMainQueue(synchronous, [&](const WaitingCall& waiting) {
        auto request = newRequest(BridgeRequest::Matrix, type, Method, ExtraParam, std::move(need), std::move(delegate),
                                  std::move(responseHandler), std::move(tag), synchronous);
        // Parameters ends up as named values of the matrix body, while ExtraParam is the method's
        // parameter list and the one that gets the token. With a null ExtraParam the call goes out
        // without a token.
        request->requestProperties = Parameters;
        return invokeWithToken(token, request, ExtraParam, waiting);
    });
}

BridgeResponsePtr BridgeCaller::InvokeAppMatrix(const std::string& type, const std::string& Method, const Dictionary& Parameters,
                                                MutableArray ExtraParam, ReplyNeed need, Delegate delegate,
                                                ResponseHandler responseHandler, Value tag, bool synchronous) {
    return onMainQueue(synchronous, [&](const WaitingCall& waiting) {
        auto request = newRequest(BridgeRequest::Matrix, type, Method, ExtraParam, std::move(need), std::move(delegate),
                                  std::move(responseHandler), std::move(tag), synchronous);
        request->requestProperties = Parameters;
        return invokeWithToken(AppToken(), request, ExtraParam, waiting);
    });
}

BridgeResponsePtr BridgeCaller::InvokeAppMatrix(const std::string& type, const std::string& Method, const Dictionary& Parameters,
                                                MutableArray ExtraParam, ReplyNeed need, Delegate delegate,
                                                ResponseHandler responseHandler, Value tag) {
    return InvokeAppMatrix(type, Method, Parameters, std::move(ExtraParam), std::move(need), std::move(delegate),
                           std::move(responseHandler), std::move(tag), false);
}

BridgeResponsePtr BridgeCaller::Invoke(const BridgeRequestPtr& request) {
    // Picks the endpoint by requestType and puts in no token, so a list that needs one must
    // already hold it.
    return onMainQueue(request->synchronous, [&](const WaitingCall& waiting) { return invoke(request, waiting); });
}

BridgeResponsePtr BridgeCaller::invokeSingle(const BridgeRequestPtr& request) {
    return onMainQueue(request->synchronous, [&](const WaitingCall& waiting) { return postSingle(request, waiting); });
}

// Goes to the matrix endpoint whatever requestType says, but post and deliverReply still go by
// that field: unless it is Matrix, no rows reader is made and the reply is read as a single one.
BridgeResponsePtr BridgeCaller::invokeMatrix(const BridgeRequestPtr& request) {
    return onMainQueue(request->synchronous, [&](const WaitingCall& waiting) { return postMatrix(request, waiting); });
}

BridgeResponsePtr BridgeCaller::JSONPost(const std::string& url, const BridgeRequestPtr& request) {
    return onMainQueue(request->synchronous, [&](const WaitingCall& waiting) { return post(url, request, waiting); });
}

void BridgeCaller::SimpleJSONGet(const std::string& url, std::function<void(const Value& JSON)> datareceived) {
    // Nobody waits for the result, so another thread only posts the call, with its arguments
    // copied, and goes on.
    if (!DispatchQueue::isMainThread()) {
        DispatchQueue::main()->async([url, datareceived] { SimpleJSONGet(url, datareceived); });
        return;
    }
    // An unusable url and a failed transfer both hand on an empty array, so the receiver cannot
    // tell them from a server that answered []. A throw in the receiver ends in an alert, and an
    // empty receiver is passed over.
    const auto deliver = [datareceived](const Value& JSON) {
        if (datareceived) guarded([&] { datareceived(JSON); });
    };
    const auto location = NSURL::URLWithString(url);
    if (!location) {
        // Posted, so that the receiver is not called before SimpleJSONGet has returned.
        DispatchQueue::main()->async([deliver] { deliver(Value(Array{})); });
        return;
    }
    // Carries no token, and the bridge's TimeOut is not applied to it.
    auto operation = JSONRequestOperation::JSONRequestOperationWithRequest(
        NSURLRequest(*location), [deliver](const NSURLRequest&, const NSHTTPURLResponsePtr&, const Value& JSON) { deliver(JSON); },
        [deliver, url](const NSURLRequest&, const NSHTTPURLResponsePtr&, const NSError& error, const Value&) {
            writeBridgeDebugLog("GET " + url + " failed: " + error.localizedDescription());
            deliver(Value(Array{}));
        });
    if (!sslValidationOn()) acceptAnyCertificate(*operation);
    operation->start();
}
