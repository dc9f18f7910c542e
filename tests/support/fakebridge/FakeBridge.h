#pragma once

// A stand-in for the bridge: a real HTTP (or HTTPS) server on 127.0.0.1 answering POST
// /api/Bridge and /api/BridgeMatrix from fixture files chosen by the body's "Type" and
// "Method" (and, where a fixture says so, its "Parameters"). Matrix replies are paged by the
// request's "PageSize" and the "Page" of its tables. Every request is recorded; a test can
// make the server slow, answer another status, content type or body, or drop the connection.
//
// Fixtures are JSON files in one folder and its subfolders (tests/fixtures/bridge by default),
// each one fixture or a list of them:
//     {"Endpoint": "Bridge", "Type": "...", "Method": "GetToken",
//      "Parameters": ["admin", "..."],        <- optional: matched position by position
//      "Reply": {"Success": true, "Message": null, "Rows": ["..."]}}
// A fixture with "Parameters" wins over one without. A fixture may also say
//     "Decrypt": {"Parameter": 3, "Key": 4}      (or "Parameter": [2, 3])
// and then parameter 3 is read as a password encrypted under the first 16 characters of
// parameter 4 (see PasswordDecryption.h) before matching; an empty one stays empty, one that
// does not decrypt becomes null. A request is listed as soon as it arrives, and its decrypted
// parameters are added before it is answered.
//
// With a record file, every request also goes there as one JSON line before it is answered:
//     {"Path": "/api/Bridge", "Body": <the JSON body, or its text>, "Decrypted": [...]}
// ("Decrypted" only when a fixture decrypted something), so a person's run can be checked.
//
// A fixture may also say where the machine posts back after answering, as the bridge does
// with build output:
//     "Callback": {"Parameter": 2, "Posts": [{"Text": "...", "Chunked": true, "Delay": 0.5},
//                                            {"Hex": "ff fe 41"}]}
// The URL in that parameter gives the port and path; the posts always go to 127.0.0.1, one
// after the other, each after its delay in seconds (0 by default), as plain or chunked bodies.
// A call a test's override answers with another status or body, or by dropping the connection,
// gets no posts.
//
// A fixture may hold its reply back until another call comes, as a long statement still runs
// while the person goes elsewhere:
//     "HoldUntil": {"Type": "...", "Method": "..."}
// The request is recorded when it arrives; its reply goes out once a request of that Type and
// Method arrives after it (on any endpoint), or when the server stops, never after a time.
// Held until a call of its own Type and Method, a reply is one the client has given up on
// before the person tries again.
//
// A fixture may answer only the first calls it matches, so that a call tried again gets
// another answer (the next fixture that matches), and may answer a text that is no JSON:
//     "Times": 1,                        <- later calls pass it over
//     "ReplyText": "<html>Bad Gateway"   <- sent as it is, instead of "Reply"
//
// A text too large for a fixture file is written as a marker the reply's texts may equal:
//     "Repeat": {"Marker": "@@type@@", "Text": "M", "Times": 2097152}
// makes each text of the reply that equals the marker that text said so many times.
//
// Besides the bridge's two endpoints: GET of a path given to serve() answers what it was
// given (images, property lists and other documents for the HTTP layer), and POST /upload
// takes a multipart form, records its parts and answers {"Success": true}.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class FakeBridge {
public:
    struct Options {
        std::string fixturesDirectory = defaultFixturesDirectory();
        bool tls = false;  // HTTPS with a self-signed certificate made now
        int port = 0;      // 0: a free port
        // Keep connections open between requests, as a real server does. Off, each reply
        // closes its connection, so the server stops at once when a test ends.
        bool keepAlive = false;
        // With keepAlive, how long a connection may sit idle before the bridge closes it. A
        // stopping server waits that long for an idle connection its client still holds.
        int keepAliveSeconds = 5;
        std::string recordFile = {};  // "" for none; appended to
    };

    // What a test changes about the answers.
    struct Override {
        double delaySeconds = 0;                 // before answering
        // No answer until releaseHeld() (or the server stops), never after a time: the request
        // stays in flight while the test looks, and a client's time-out is its own, not a race.
        bool held = false;
        std::optional<int> status = {};          // instead of 200
        std::optional<std::string> contentType = {};  // "" for none; instead of "application/json; charset=utf-8"
        std::optional<std::string> body = {};    // raw, instead of the fixture's reply ("" for none)
        bool closeConnection = false;            // send the header, then drop the connection
        std::vector<std::pair<std::string, std::string>> headers = {};  // added to the reply
        int times = -1;                          // applies to this many requests; -1: every one
    };

    // One part of a multipart form, as the server's own parser read it.
    struct FormPart {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };

    struct RecordedRequest {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        Value json;  // the parsed body; Nil when it is not JSON
        std::vector<FormPart> parts;  // POST /upload only
        // The parameters after a fixture's "Decrypt" was applied; Nil when none was.
        Value decryptedParameters;
        std::optional<std::string> header(const std::string& name) const;
    };

    static std::string defaultFixturesDirectory();
    // How long a test's client gives the bridge to answer, in whole seconds: ten on a quiet
    // machine, grown by the time-out scale (tests/support/TimeLimits.h).
    static std::int64_t answerTimeOut();

    FakeBridge();
    explicit FakeBridge(Options options);
    ~FakeBridge();
    FakeBridge(const FakeBridge&) = delete;
    FakeBridge& operator=(const FakeBridge&) = delete;

    int port() const { return port_; }
    bool isTLS() const { return options_.tls; }
    // "http://127.0.0.1:P" (https with TLS).
    std::string baseURL() const;
    std::string bridgeURL() const { return baseURL() + "/api/Bridge"; }
    std::string matrixURL() const { return baseURL() + "/api/BridgeMatrix"; }

    // For every request until cleared (std::nullopt).
    void setOverride(std::optional<Override> override);
    // Only for calls of that service method; wins over the general one.
    void setOverrideFor(const std::string& type, const std::string& method, Override override);

    // Lets the replies held (Override::held) go out, and those of requests still to come, until
    // an override that holds is set again.
    void releaseHeld();

    // GET of the path answers the body with that content type (until the server stops).
    void serve(const std::string& path, std::string contentType, std::string body);

    // How many callback posts have been answered (or failed) so far.
    std::size_t callbackPostsSent() const;

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();
    // Whether every request received so far has been answered (its reply handed to the
    // connection, or the connection dropped as an override says): with the main loop idle
    // after that, a test knows that nothing it asked for is still on its way.
    bool answeredAll() const;

    // Blocks until the server is stopped (the standalone program).
    void wait();

private:
    struct Fixture {
        std::string endpoint;  // "Bridge", "BridgeMatrix" or "" for both
        std::string type;
        std::string method;
        std::optional<Array> parameters;
        Value reply;
        std::vector<int> decryptParameters;  // with decryptKey: the "Decrypt" of the fixture
        int decryptKey = -1;
        Value callback;  // Nil for none
        std::optional<std::pair<std::string, std::string>> holdUntil;  // the "HoldUntil" Type and Method
        std::optional<std::size_t> times;       // "Times": how many calls it answers
        std::optional<std::string> replyText;  // "ReplyText", sent instead of the reply's JSON
    };

    struct Document {
        std::string contentType;
        std::string body;
    };

    void loadFixtures();
    void answer(const std::string& endpoint, const httplib::Request& request, httplib::Response& response);
    // `taken`: how many calls each fixture with "Times" has answered; one that answered all of
    // its own is passed over.
    const Fixture* findFixture(const std::string& endpoint, const Value& body, Value* decryptedParameters,
                               const std::map<const Fixture*, std::size_t>& taken) const;
    // The fixture for the call, its "Times" counted.
    const Fixture* takeFixture(const std::string& endpoint, const Value& body, Value* decryptedParameters);
    void serveDocument(const httplib::Request& request, httplib::Response& response);
    void receiveUpload(const httplib::Request& request, httplib::Response& response);
    // Counts a kept request answered when its handler is done with it.
    struct Answering {
        FakeBridge& bridge;
        ~Answering();
    };

    RecordedRequest record(const httplib::Request& request) const;
    // Keeps the request, counted as received, and answers its place among requests(); with
    // mutex_ held. With writeLine, its line goes to the record file now.
    std::size_t keep(RecordedRequest recorded, bool writeLine);
    // With mutex_ held.
    void writeRecordLine(const RecordedRequest& recorded);
    // Until a call of that Type and Method arrives after the request received `arrival`-th, or
    // the server stops.
    void holdUntil(const std::pair<std::string, std::string>& call, std::size_t arrival);
    // The override for this request, counted; std::nullopt when none applies.
    std::optional<Override> takeOverride(const Value& body);
    // Status, content type and body of the override, or the connection dropped.
    static void reply(const std::optional<Override>& override, int status, std::string contentType, std::string text,
                      httplib::Response& response);
    static Value paged(const Value& reply, const Value& body);
    // Waits for the seconds, or less when the server stops.
    void pause(double seconds);
    // Holds back an answer as the override says: its delay, then, when held, until released.
    void holdAsTold(const std::optional<Override>& override);
    // Sends the fixture's callback posts on a thread of their own.
    void postBack(const Value& callback, const Value& body);

    Options options_;
    std::vector<Fixture> fixtures_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;  // guards everything below: the server's threads answer, the test sets and reads
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::size_t received_ = 0;
    std::size_t answered_ = 0;
    std::size_t clearings_ = 0;  // clearRequests() calls, so that a late update finds no stale place
    bool heldReleased_ = false;  // releaseHeld() came after the last override that holds
    // For each Type and Method, when its latest request arrived (received_ then): what a held
    // reply waits for. Woken through stopping_.
    std::map<std::pair<std::string, std::string>, std::size_t> lastArrivals_;
    // How many calls each fixture with "Times" has answered.
    std::map<const Fixture*, std::size_t> fixturesTaken_;
    std::optional<Override> override_;
    std::map<std::pair<std::string, std::string>, Override> serviceOverrides_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, Document> documents_;
    std::unique_ptr<std::ofstream> recordFile_;
    std::vector<std::thread> callbacks_;
    std::size_t callbackPostsSent_ = 0;
};
