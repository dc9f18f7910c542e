#include "tests/support/fakebridge/FakeBridge.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "tests/support/TimeLimits.h"
#include "tests/support/fakebridge/ListeningThread.h"
#include "tests/support/fakebridge/PasswordDecryption.h"

namespace {

constexpr const char* jsonContentType = "application/json; charset=utf-8";

// Owns both OpenSSL objects. Their free functions accept null, so a half-made certificate is
// released too when makeSelfSignedCertificate() throws.
struct Certificate {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    ~Certificate() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// A self-signed certificate for 127.0.0.1, valid for a day.
std::unique_ptr<Certificate> makeSelfSignedCertificate() {
    auto made = std::make_unique<Certificate>();
    made->key = EVP_EC_gen("P-256");
    made->certificate = X509_new();
    if (!made->key || !made->certificate) throw std::runtime_error("cannot make a key for the fake bridge");
    X509* cert = made->certificate;
    // The number counts from zero, so 2 means X.509 version 3, which is the version that may carry
    // extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts a minute in the past, so that a small difference between clocks does not
    // make the certificate look not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 60 * 60);
    X509_set_pubkey(cert, made->key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Fake Bridge"), -1, -1, 0);
    // Subject and issuer are the same name, as a self-signed certificate needs. The name is read
    // after both entries were added; later additions would not reach the issuer.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // Clients that check an IP address look for it in this extension, not in the common name.
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
        X509_add_ext(cert, san, -1);
        X509_EXTENSION_free(san);
    }
    // Signing comes last because the signature covers the fields and extensions set above; a
    // change after it would make the signature wrong.
    if (X509_sign(cert, made->key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign the fake bridge's certificate");
    return made;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string
// rather than an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Position by position; a null in the fixture matches any value.
bool parametersMatch(const Array& wanted, const Value& given) {
    // The call may carry more parameters than the fixture lists, and the surplus is ignored. A
    // fixture's [null, 5] matches ["x", 5, true] but not ["x"], which is too short.
    if (!given.isArray() || given.asArray().size() < wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!wanted[i].isNull() && !(wanted[i] == given.asArray()[i])) return false;
    return true;
}

const char* contentTypeOf(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".png", "image/png"}, {".plist", "application/x-plist"}, {".xml", "application/xml"}, {".json", "application/json"}};
    // Compares the end of the path, case-sensitively. The length is tested first because
    // path.size() minus a longer extension would wrap round to a huge position.
    for (const auto& [extension, type] : types)
        if (path.size() >= std::strlen(extension) && path.compare(path.size() - std::strlen(extension), std::string::npos, extension) == 0)
            return type;
    return "application/octet-stream";
}

std::int64_t numberOr(const Value& value, std::int64_t fallback) { return value.isNumber() ? value.intValue() : fallback; }

// The reply with every text equal to `marker` made `text` said `times` times: a reply too large
// to keep in a fixture file.
void repeatInto(Value& reply, const std::string& marker, const std::string& text, std::size_t times) {
    // Walks arrays and dictionaries to any depth and changes the reply in place. The whole string
    // must equal the marker; one that just contains it is left alone. Marker "M", text "ab" and 3
    // times turn "M" into "ababab".
    if (reply.isString() && reply.asString() == marker) {
        std::string repeated;
        repeated.reserve(text.size() * times);
        for (std::size_t i = 0; i < times; ++i) repeated += text;
        reply = Value(std::move(repeated));
    } else if (reply.isArray()) {
        for (Value& element : reply.mutableArray()) repeatInto(element, marker, text, times);
    } else if (reply.isDictionary()) {
        for (auto& entry : reply.mutableDictionary()) repeatInto(entry.second, marker, text, times);
    }
}

}  // namespace

std::string FakeBridge::defaultFixturesDirectory() { return std::string(STELVANE_SOURCE_DIR) + "/tests/fixtures/bridge"; }

std::int64_t FakeBridge::answerTimeOut() { return scaledWholeSeconds(10); }

// Names are compared without regard to case, as HTTP header names are. When a header was sent
// several times, the first one recorded is returned.
std::optional<std::string> FakeBridge::RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return std::nullopt;
}

FakeBridge::FakeBridge() : FakeBridge(Options{}) {}

FakeBridge::FakeBridge(Options options) : options_(std::move(options)) {
    // Fixtures and the record file come before the server, so a mistake in either throws while
    // nothing is listening yet.
    loadFixtures();
    if (!options_.recordFile.empty()) {
        // Opened for appending: several bridges run one after another can add to the same file.
        recordFile_ = std::make_unique<std::ofstream>(options_.recordFile, std::ios::app | std::ios::binary);
        if (!*recordFile_) throw std::runtime_error("the fake bridge cannot write its record file " + options_.recordFile);
    }
    if (options_.tls) {
        const auto certificate = makeSelfSignedCertificate();
        // The server takes its own references to the key and certificate.
        server_ = std::make_unique<httplib::SSLServer>(certificate->certificate, certificate->key);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) throw std::runtime_error("the fake bridge could not set up its server");
    // A limit of one request per connection is how keep-alive is switched off.
    server_->set_keep_alive_max_count(options_.keepAlive ? 100000 : 1);
    server_->set_keep_alive_timeout(options_.keepAliveSeconds);
    // How long it waits for a request's bytes, or for the client to take the reply: a client on a
    // busy machine is slower at both.
    server_->set_read_timeout(scaledWholeSeconds(5));
    server_->set_write_timeout(scaledWholeSeconds(5));
    // Header and body go out in separate writes: without this each reply waits on a delayed ACK.
    server_->set_tcp_nodelay(true);
    server_->Post("/api/Bridge", [this](const httplib::Request& request, httplib::Response& response) {
        answer("Bridge", request, response);
    });
    server_->Post("/api/BridgeMatrix", [this](const httplib::Request& request, httplib::Response& response) {
        answer("BridgeMatrix", request, response);
    });
    server_->Post("/upload", [this](const httplib::Request& request, httplib::Response& response) { receiveUpload(request, response); });
    // The pattern matches any path, so a GET for an unknown document also reaches serveDocument(),
    // where it is recorded and answered with 404.
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { serveDocument(request, response); });
    // A positive port is used as given; otherwise the system picks a free one, and port_ holds it
    // for baseURL(). Binding happens here and not on the thread, so a failure can still be thrown
    // and the address is known when the constructor returns.
    if (options_.port > 0) {
        if (!server_->bind_to_port("127.0.0.1", options_.port)) throw std::runtime_error("the fake bridge cannot listen on its port");
        port_ = options_.port;
    } else {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the fake bridge found no free port");
    }
    // Enough workers for a burst of connections; connections stay open as a real server's do.
    thread_ = listenOnThreadOfItsOwn(*server_, 32);
}

// The order matters: waiting handlers are woken first, or the join of the listening thread would
// wait for them. The callback threads are joined last, because they use mutex_ and stopping_,
// which are destroyed with the object.
FakeBridge::~FakeBridge() {
    {
        // Set under the lock, so that a waiter cannot test the flag, miss the notification and
        // then sleep on.
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    // No new callback starts once the server has stopped.
    for (std::thread& callback : callbacks_)
        if (callback.joinable()) callback.join();
}

// Blocks until the listening thread ends. That thread is then no longer joinable, which is why the
// destructor asks before joining.
void FakeBridge::wait() {
    if (thread_.joinable()) thread_.join();
}

std::string FakeBridge::baseURL() const {
    return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void FakeBridge::setOverride(std::optional<Override> override) {
    std::lock_guard lock(mutex_);
    // Setting a held override closes the gate again; without this, an earlier releaseHeld() would
    // let the new one straight through. Passing nullopt removes the general override and leaves
    // the gate as it is.
    if (override && override->held) heldReleased_ = false;
    override_ = std::move(override);
}

void FakeBridge::setOverrideFor(const std::string& type, const std::string& method, Override override) {
    std::lock_guard lock(mutex_);
    // The gate is a single flag shared with the general override, so one releaseHeld() lets go of
    // replies held by either kind.
    if (override.held) heldReleased_ = false;
    serviceOverrides_[{type, method}] = std::move(override);
}

std::vector<FakeBridge::RecordedRequest> FakeBridge::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // arrive.
    return requests_;
}

std::size_t FakeBridge::callbackPostsSent() const {
    std::lock_guard lock(mutex_);
    return callbackPostsSent_;
}

std::size_t FakeBridge::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void FakeBridge::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    // Tells an answer() still in progress that the index it remembered no longer points at its own
    // request.
    ++clearings_;
}

bool FakeBridge::answeredAll() const {
    std::lock_guard lock(mutex_);
    // keep() counts a request in and ~Answering counts it out. Neither counter is reset by
    // clearRequests(), so the comparison holds across clearings; it is also true before the first
    // request.
    return answered_ == received_;
}

// Runs however the handler is left, including by an early return. It takes mutex_ itself, so an
// Answering must be created and destroyed while the handler does not hold that lock. The count
// rises when the handler ends, which is before the server has written the reply out.
FakeBridge::Answering::~Answering() {
    std::lock_guard lock(bridge.mutex_);
    ++bridge.answered_;
}

void FakeBridge::loadFixtures() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // Subfolders too: the modules keep their replies in a folder of their own.
    for (const auto& entry : fs::recursive_directory_iterator(options_.fixturesDirectory))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // A directory is listed in no defined order. Since the earlier of two equal fixtures wins in
    // findFixture(), sorting by path makes the choice the same on each machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        const Value parsed = Value::fromJSON(readFile(file), &error);
        if (parsed.isNil()) throw std::runtime_error("fixture " + file.string() + " is not JSON: " + error);
        // A file holds either one fixture or an array of them; a single one is wrapped so that the
        // loop serves both.
        const Array entries = parsed.isArray() ? parsed.asArray() : Array{parsed};
        for (const auto& entry : entries) {
            Fixture fixture;
            fixture.endpoint = entry["Endpoint"].stringValue();
            fixture.type = entry["Type"].stringValue();
            fixture.method = entry["Method"].stringValue();
            // Without an array of parameters the field stays unset, which makes this a general
            // fixture for its method. An empty array is different: it matches any call whose
            // parameters are an array.
            if (entry["Parameters"].isArray()) fixture.parameters = entry["Parameters"].asArray();
            if (entry["Decrypt"].isDictionary()) {
                const Value& which = entry["Decrypt"]["Parameter"];
                // "Parameter" may be one index or a list of them, all decrypted with the same key
                // parameter.
                for (const Value& index : which.isArray() ? which.asArray() : Array{which})
                    fixture.decryptParameters.push_back(int(index.intValue()));
                fixture.decryptKey = int(entry["Decrypt"]["Key"].intValue());
            }
            fixture.reply = entry["Reply"];
            // The repetition is done once, at loading. A negative count becomes 0, which leaves an
            // empty string in place of the marker.
            if (const Value& repeat = entry["Repeat"]; repeat.isDictionary())
                repeatInto(fixture.reply, repeat["Marker"].stringValue(), repeat["Text"].stringValue(),
                           std::size_t(std::max<std::int64_t>(0, repeat["Times"].intValue())));
            if (entry["Callback"].isDictionary()) fixture.callback = entry["Callback"];
            // Names the call, by type and method, that has to arrive after this one before the
            // reply is sent.
            if (entry["HoldUntil"].isDictionary())
                fixture.holdUntil = {entry["HoldUntil"]["Type"].stringValue(), entry["HoldUntil"]["Method"].stringValue()};
            // No number means no limit, while 0 or less means that the fixture is never chosen.
            if (entry["Times"].isNumber()) fixture.times = std::size_t(std::max<std::int64_t>(0, entry["Times"].intValue()));
            if (entry["ReplyText"].isString()) fixture.replyText = entry["ReplyText"].stringValue();
            // takeFixture() counts uses by the address of the fixture, so none may be added or
            // moved once the server is running.
            fixtures_.push_back(std::move(fixture));
        }
    }
}

const FakeBridge::Fixture* FakeBridge::findFixture(const std::string& endpoint, const Value& body, Value* decryptedParameters,
                                                   const std::map<const Fixture*, std::size_t>& taken) const {
    // A fixture whose parameters match wins at once, even when a general one stands before it. The
    // first general fixture is remembered and used if the loop finds no such match.
    const Fixture* general = nullptr;
    // Several fixtures may decrypt the same parameter: each text is read once.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> decrypted;
    for (const auto& fixture : fixtures_) {
        // A fixture without an endpoint serves both of them.
        if (!fixture.endpoint.empty() && fixture.endpoint != endpoint) continue;
        if (fixture.type != body["Type"].stringValue() || fixture.method != body["Method"].stringValue()) continue;
        // A fixture used up according to the caller's snapshot is skipped, so a later one with the
        // same parameters can take over. With two fixtures, the first limited to 1, the first call
        // gets the first reply and the next call the second.
        if (const auto used = taken.find(&fixture); fixture.times && (used == taken.end() ? 0 : used->second) >= *fixture.times) continue;
        // A fresh copy for each fixture, since the next one may decrypt other positions or none
        // and must start from what was sent.
        Value parameters = body["Parameters"];
        const Value key = parameters.isArray() ? parameters[std::size_t(fixture.decryptKey)] : Value();
        for (const int index : fixture.decryptParameters) {
            const Value& encrypted = parameters[std::size_t(index)];
            // Parameters that are not text, or a call without a key text, are left as they came,
            // and the fixture is still compared.
            if (!encrypted.isString() || !key.isString()) continue;
            std::optional<std::string> clear = encrypted.asString();
            // An empty text stays empty and is not handed to the decryption.
            if (!clear->empty()) {
                // The first 16 characters of the key parameter are the key. The pair of text and
                // key identifies a result, so fixtures that name different key parameters do not
                // share one.
                const std::pair<std::string, std::string> asked{*clear, key.asString().substr(0, 16)};
                const auto known = decrypted.find(asked);
                clear = known != decrypted.end() ? known->second
                                                 : decrypted.emplace(asked, decryptPassword(asked.first, asked.second)).first->second;
            }
            // A text that cannot be decrypted becomes null, which then matches a null in the
            // fixture but no expected password. The decrypted list is handed out even if this
            // fixture turns out not to match, so a wrong password still shows in the record.
            parameters.mutableArray()[std::size_t(index)] = clear ? Value(*clear) : Value::null();
            *decryptedParameters = parameters;
        }
        if (fixture.parameters) {
            if (parametersMatch(*fixture.parameters, parameters)) return &fixture;
        } else if (!general) {
            general = &fixture;
        }
    }
    return general;
}

// Chooses a fixture and uses up one of its times as a single step as far as other calls can tell.
// The result points into fixtures_ and stays valid as long as the bridge.
const FakeBridge::Fixture* FakeBridge::takeFixture(const std::string& endpoint, const Value& body, Value* decryptedParameters) {
    // Matched without the lock (a password may be decrypted); a fixture whose last time another
    // call took meanwhile is passed over on the next try.
    for (;;) {
        // Declared inside the loop so that each try works from a new snapshot of the counts.
        std::map<const Fixture*, std::size_t> taken;
        {
            std::lock_guard lock(mutex_);
            taken = fixturesTaken_;
        }
        *decryptedParameters = Value();
        const Fixture* fixture = findFixture(endpoint, body, decryptedParameters, taken);
        // Without a limit there is nothing to count, and no second lock is needed.
        if (!fixture || !fixture->times) return fixture;
        std::lock_guard lock(mutex_);
        // The count is tested again under the lock because the snapshot may be old. If two calls
        // match a fixture with one time left, the first raises the count to 1; the second finds 1
        // < 1 false and goes round again. The lock ends with the loop body, so the retry can take
        // it anew.
        if (std::size_t& count = fixturesTaken_[fixture]; count < *fixture->times) {
            ++count;
            return fixture;
        }
    }
}

// Cuts each table's rows to the page asked for: the request table of the same name (else at
// the same place) gives "Page" and "PageSize", the top level's "PageSize" serves otherwise;
// a page size of -1 or 0 means every row.
Value FakeBridge::paged(const Value& reply, const Value& body) {
    if (!reply["Tables"].isArray()) return reply;
    // Works on a copy, since the fixture's reply has to serve later calls whole.
    Value out = reply;
    Array& tables = out.mutableDictionary().find("Tables")->mutableArray();
    const Value& requested = body["Tables"];
    for (std::size_t index = 0; index < tables.size(); ++index) {
        Value& table = tables[index];
        if (!table.isDictionary()) continue;
        Value asked;
        if (requested.isArray()) {
            // Without a break the last request table of that name counts. A table without a
            // matching name falls back to the request table at the same index.
            for (const auto& candidate : requested.asArray())
                if (candidate["Name"].isString() && candidate["Name"] == table["Name"]) asked = candidate;
            if (asked.isNil()) asked = requested[index];
        }
        const std::int64_t pageSize = numberOr(asked["PageSize"], numberOr(body["PageSize"], -1));
        const Array rows = table["Rows"].isArray() ? table["Rows"].asArray() : Array{};
        auto& fields = table.mutableDictionary();
        // No page size at all also ends here through the default of -1. The rows stay whole, and
        // the page count is 1, or 0 for an empty table.
        if (pageSize <= 0) {
            fields.set("CurrentPage", Value(1));
            fields.set("TotalPages", Value(rows.empty() ? 0 : 1));
            continue;
        }
        // Rounds up: 5 rows at a page size of 2 make (5 + 2 - 1) / 2 = 3 pages.
        const std::int64_t totalPages = (std::int64_t(rows.size()) + pageSize - 1) / pageSize;
        // The page asked for is forced into the existing range: page 9 of 3 becomes 3, and page 0
        // becomes 1. An empty table has 0 pages but still reports page 1, which the inner max
        // keeps as a valid upper bound for clamp.
        const std::int64_t page = std::clamp<std::int64_t>(numberOr(asked["Page"], 1), 1, std::max<std::int64_t>(totalPages, 1));
        // Continuing with 5 rows, page 3 starts at row (3 - 1) * 2 = 4 and ends at min(5, 6) = 5,
        // so it holds one row. Both ends are capped at the number of rows.
        const std::size_t first = std::min(rows.size(), std::size_t((page - 1) * pageSize));
        const std::size_t last = std::min(rows.size(), first + std::size_t(pageSize));
        fields.set("Rows", Value(Array(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(last))));
        fields.set("CurrentPage", Value(page));
        fields.set("TotalPages", Value(totalPages));
    }
    return out;
}

void FakeBridge::holdUntil(const std::pair<std::string, std::string>& call, std::size_t arrival) {
    // Waits for an arrival later than the caller's own. A call of the same kind that came earlier
    // has a lower number and does not count, and the caller's own number is equal, not greater.
    std::unique_lock lock(mutex_);
    stopping_.wait(lock, [&] {
        const auto last = lastArrivals_.find(call);
        return stopped_ || (last != lastArrivals_.end() && last->second > arrival);
    });
}

void FakeBridge::pause(double seconds) {
    std::unique_lock lock(mutex_);
    // A sleep that shutdown can cut short. Notifications meant for other waiters wake it, but the
    // predicate sends it back to sleep for the rest of the time.
    stopping_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopped_; });
}

// Must be called without mutex_, which it takes itself. The delay comes first and the hold after
// it, so a reply with both waits at least the delay even if the gate is already open.
void FakeBridge::holdAsTold(const std::optional<Override>& override) {
    if (!override) return;
    if (override->delaySeconds > 0) pause(override->delaySeconds);
    if (!override->held) return;
    std::unique_lock lock(mutex_);
    stopping_.wait(lock, [this] { return stopped_ || heldReleased_; });
}

void FakeBridge::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        // The gate stays open: held replies that reach it later pass too, until another held
        // override is set.
        heldReleased_ = true;
    }
    stopping_.notify_all();
}

FakeBridge::RecordedRequest FakeBridge::record(const httplib::Request& request) const {
    // The two last fields start empty: answer() supplies the decrypted parameters and
    // receiveUpload() the form parts. A body that is not JSON is still recorded as text, with a
    // nil value beside it.
    RecordedRequest recorded{request.method, request.path, {}, request.body,
                             Value::fromJSON(request.body, static_cast<std::string*>(nullptr)), {}, {}};
    for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
    return recorded;
}

// Needs mutex_ held by the caller. The returned index is good until clearRequests() empties the
// list.
std::size_t FakeBridge::keep(RecordedRequest recorded, bool writeLine) {
    if (writeLine) writeRecordLine(recorded);
    if (recorded.json.isDictionary()) {
        // Stores the number of this arrival, taken before received_ goes up, so it is the same
        // number that answer() read. holdUntil() depends on the two agreeing.
        lastArrivals_[{recorded.json["Type"].stringValue(), recorded.json["Method"].stringValue()}] = received_;
        stopping_.notify_all();  // a held reply may be waiting for this call
    }
    ++received_;
    requests_.push_back(std::move(recorded));
    return requests_.size() - 1;
}

// Writes one line of JSON per request and needs mutex_, or lines from different workers could mix.
// The flush lets another process read the line while the bridge is still running.
void FakeBridge::writeRecordLine(const RecordedRequest& recorded) {
    if (recordFile_) {
        auto line = Value::dictionary({{"Path", Value(recorded.path)},
                                       {"Body", recorded.json.isNil() ? Value(recorded.body) : recorded.json}});
        if (!recorded.decryptedParameters.isNil()) line.mutableDictionary().set("Decrypted", recorded.decryptedParameters);
        // A body that is not UTF-8 cannot be a JSON string: its line says so instead.
        const auto text = line.toJSON(false);
        *recordFile_ << text.value_or(R"({"Path":")" + recorded.path + R"(","Body":null})") << '\n' << std::flush;
    }
}

std::optional<FakeBridge::Override> FakeBridge::takeOverride(const Value& body) {
    // Called with mutex_ held.
    const auto found = serviceOverrides_.find({body["Type"].stringValue(), body["Method"].stringValue()});
    // A negative count lasts for ever, a positive one is counted down and 0 means used up. An
    // override for this very call goes before the general one, which takes over again once the
    // specific one is spent. The answer is a copy, so a later change to the override does not
    // affect a reply already waiting.
    if (found != serviceOverrides_.end() && found->second.times != 0) {
        if (found->second.times > 0) --found->second.times;
        return found->second;
    }
    if (override_ && override_->times != 0) {
        if (override_->times > 0) --override_->times;
        return override_;
    }
    return std::nullopt;
}

void FakeBridge::reply(const std::optional<Override>& override, int status, std::string contentType, std::string text,
                       httplib::Response& response) {
    // Each part of the override replaces its own part of the reply and leaves the rest. An
    // override with just a status keeps the fixture's text.
    if (override) {
        if (override->status) status = *override->status;
        if (override->contentType) contentType = *override->contentType;
        if (override->body) text = *override->body;
    }
    response.status = status;
    if (override)
        for (const auto& [name, value] : override->headers) response.set_header(name, value);
    // The one byte added to the length keeps the promise above zero when the text is empty, so
    // there is always something left to send when the provider fails.
    if (override && override->closeConnection) {
        // Promise a body, then fail to write it: the server drops the connection.
        response.set_content_provider(text.size() + 1, contentType, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    response.set_content(text, contentType);
}

void FakeBridge::serve(const std::string& path, std::string contentType, std::string body) {
    std::lock_guard lock(mutex_);
    // A second call for the same path replaces the document. An empty content type means that it
    // is derived from the path's extension when served.
    documents_[path] = Document{std::move(contentType), std::move(body)};
}

void FakeBridge::serveDocument(const httplib::Request& request, httplib::Response& response) {
    std::optional<Override> override;
    std::optional<Document> document;
    {
        std::lock_guard lock(mutex_);
        keep(record(request), true);
        override = takeOverride(Value());
        // Copied under the lock, so that serve() may replace the document while this reply is
        // still being delayed.
        if (const auto found = documents_.find(request.path); found != documents_.end()) document = found->second;
    }
    // Created after the locked block has ended, because its destructor takes the same lock.
    const Answering answering{*this};
    // The wait comes after recording, so a test can see the request while its reply is still held.
    holdAsTold(override);
    if (!document) {
        reply(override, 404, "text/plain", "Not found", response);
        return;
    }
    reply(override, 200, document->contentType.empty() ? contentTypeOf(request.path) : document->contentType, document->body, response);
}

void FakeBridge::receiveUpload(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded = record(request);
    // The parts are added before keep(), so the request appears in requests() complete.
    for (const auto& [name, file] : request.files) recorded.parts.push_back(FormPart{file.name, file.filename, file.content_type, file.content});
    std::optional<Override> override;
    {
        std::lock_guard lock(mutex_);
        keep(std::move(recorded), true);
        override = takeOverride(Value());
    }
    const Answering answering{*this};
    holdAsTold(override);
    reply(override, 200, jsonContentType, R"({"Success":true})", response);
}

// Handles a service call in two locked steps with the slow work between them: the request is
// recorded, a fixture is found without the lock, and then the decrypted parameters, the record
// line and the override follow. The waits and the reply come after that, again without the lock,
// so other calls go on meanwhile.
void FakeBridge::answer(const std::string& endpoint, const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded = record(request);
    const Value body = recorded.json;
    std::size_t index;
    std::size_t clearings;
    std::size_t arrival;
    {
        // Seen at once; what its passwords decrypt to follows.
        std::lock_guard lock(mutex_);
        // Read under the same lock as keep(), before it counts the request, which makes it this
        // call's own number.
        arrival = received_;
        // The record line is not written yet because the decrypted parameters belong in it. Lines
        // therefore follow the order in which lookups finish, which can differ from the order of
        // arrival.
        index = keep(recorded, false);
        clearings = clearings_;
    }
    const Answering answering{*this};
    Value decrypted;
    // The fixture is taken before the override is known, so a call answered by an override still
    // uses up one of the fixture's times.
    const Fixture* fixture = body.isDictionary() ? takeFixture(endpoint, body, &decrypted) : nullptr;
    recorded.decryptedParameters = decrypted;

    std::optional<Override> override;
    {
        std::lock_guard lock(mutex_);
        // If the list was cleared in between, the index may lie past the end or belong to another
        // request, so the update is skipped. The line in the record file is written either way.
        if (clearings == clearings_) requests_[index].decryptedParameters = decrypted;
        writeRecordLine(recorded);
        override = takeOverride(body);
    }
    holdAsTold(override);
    if (fixture && fixture->holdUntil) holdUntil(*fixture->holdUntil, arrival);

    std::string text;
    int status = 200;
    // The order of the cases counts: a body that is no object has no type or method to look up. A
    // literal reply text goes out as it stands, neither paged nor checked as JSON. A call without
    // a fixture is answered with status 200 and a failure inside the body.
    if (!body.isDictionary()) {
        status = 400;
        text = R"({"Success":false,"Message":"The request body is not a JSON object."})";
    } else if (fixture && fixture->replyText) {
        text = *fixture->replyText;
    } else if (fixture) {
        // Just the BridgeMatrix endpoint cuts tables into pages; the other sends the reply as
        // loaded.
        const Value reply = endpoint == "BridgeMatrix" ? paged(fixture->reply, body) : fixture->reply;
        text = reply.toJSON().value_or("");
    } else {
        const Value reply = Value::dictionary({{"Success", Value(false)},
                                               {"Message", Value("No such service method: " + body["Type"].stringValue() + " " +
                                                                 body["Method"].stringValue())}});
        text = reply.toJSON().value_or("");
    }
    reply(override, status, jsonContentType, std::move(text), response);
    // The posts follow the fixture's own answer: a machine that answered otherwise (refused,
    // failed, dropped the connection) posts nothing.
    const bool answeredOtherwise = override && (override->status || override->body || override->closeConnection);
    if (fixture && !fixture->callback.isNil() && !answeredOtherwise) postBack(fixture->callback, body);
}

namespace {

// "ff fe 41" as its bytes; anything that is not a hex digit separates.
std::string bytesFromHex(const std::string& hex) {
    std::string bytes;
    std::string digits;
    // The added space ends the last run of digits, which would otherwise never be converted.
    for (char c : hex + " ") {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
            continue;
        }
        // Takes the digits of a run in pairs, so "fffe" and "ff fe" give the same two bytes. A
        // single digit left at the end of a run is dropped.
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2) bytes += char(std::stoi(digits.substr(i, 2), nullptr, 16));
        digits.clear();
    }
    return bytes;
}

}  // namespace

void FakeBridge::postBack(const Value& callback, const Value& body) {
    // The call itself says where to post: the fixture gives the index of the parameter that holds
    // the address.
    const std::string url = body["Parameters"][int(callback["Parameter"].intValue())].stringValue();
    // "http://host:port/path": only the port and the path are taken.
    const std::size_t hostStart = url.find("://");
    const std::size_t portStart = hostStart == std::string::npos ? std::string::npos : url.find(':', hostStart + 3);
    if (portStart == std::string::npos) return;
    const std::size_t pathStart = url.find('/', portStart);
    // Without a path the computed length is huge, and substr stops at the end of the text. Text
    // that is not a number gives 0, which the range check below turns away.
    const int port = std::atoi(url.substr(portStart + 1, pathStart - portStart - 1).c_str());
    const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (port <= 0 || port > 65535) return;
    std::vector<std::pair<double, std::pair<std::string, bool>>> posts;
    for (const Value& post : callback["Posts"].isArray() ? callback["Posts"].asArray() : Array{}) {
        // "Hex" takes precedence over "Text" and allows bytes that a JSON string cannot hold.
        std::string text = post["Hex"].isString() ? bytesFromHex(post["Hex"].stringValue()) : post["Text"].stringValue();
        posts.push_back({post["Delay"].doubleValue(), {std::move(text), post["Chunked"].boolValue()}});
    }
    // The test of stopped_ and the new thread share one lock. The destructor sets the flag under
    // the same lock, so a thread is either in the list before that or not started at all.
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    // Captures copies, since the request's body is gone when the handler returns while the thread
    // may still be waiting.
    callbacks_.emplace_back([this, port, path, posts] {
        httplib::Client client("127.0.0.1", port);
        for (const auto& [delay, post] : posts) {
            // The delay counts from the end of the post before it, as the posts go out one after
            // another on this thread. pause() also returns early on shutdown, which is why the
            // flag is tested next.
            if (delay > 0) pause(delay);
            {
                std::lock_guard stopping(mutex_);
                if (stopped_) return;
            }
            const std::string text = post.first;
            if (post.second) {
                // Without a known length the client sends the body in chunks. The text is captured
                // by value, and done() marks the end of the body.
                client.Post(path, [text](std::size_t, httplib::DataSink& sink) {
                    // Two chunks, so that the receiver has to join them.
                    const std::size_t half = text.size() / 2;
                    sink.write(text.data(), half);
                    sink.write(text.data() + half, text.size() - half);
                    sink.done();
                    return true;
                }, "text/plain");
            } else {
                client.Post(path, text, "text/plain");
            }
            // Locked after the post has finished, so the mutex is not held during network traffic.
            // The result of the post is not examined: a refused one counts as sent too.
            std::lock_guard sent(mutex_);
            ++callbackPostsSent_;
        }
    });
}
