/*
 * Supplies the TLS tests with certificates, trust settings and peers. One set of certificates is
 * made on first use, and both the server settings and the trust store variables draw on it, so
 * they agree on the CA. SocketPair joins two sockets of the kind under test. Program runs an
 * outside client whose pipes are served by a worker thread, so the main loop stays free for the
 * socket's callbacks; its results are copied out by wait, once that thread has been joined.
 */
#include "tests/webserver/socket/TLSTesting.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "tests/support/RunLoopTesting.h"
#include "webserver/socket/SecIdentity.h"

// Passed to posix_spawnp, so a program inherits the environment as setenv has left it.
extern char** environ;

namespace {

constexpr long hour = 60 * 60;
constexpr long day = 24 * hour;

// The value is in OpenSSL's configuration syntax. "hash" is computed from the certificate's public
// key and "keyid" from the issuer's key identifier, so the key must be set first and the issuer
// must already carry its identifier.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error(std::string("bad test certificate extension ") + value);
    // X509_add_ext stores a copy at the end of the list (-1), so the extension is still ours to
    // free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Signed by the issuer, or by itself when there is none.
X509* makeCertificate(EVP_PKEY* key, const char* commonName, long serial, long notBefore, long notAfter,
                      X509* issuer, EVP_PKEY* issuerKey) {
    X509* certificate = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Both limits are seconds from now: -2 * day and -day make a certificate that ran out a day
    // ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate), notAfter);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Stelvane tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : certificate;
    addExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        addExtension(certificate, signer, NID_authority_key_identifier, "keyid");
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        // Clients match the name or address they were given against this list, and not against the
        // common name, when a certificate has one.
        addExtension(certificate, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    } else {
        // Without CA:TRUE and keyCertSign a verifier would not accept this certificate as an
        // issuer of others.
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // The signature covers every field, so it has to come after all of them.
    if (X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign a test certificate");
    return certificate;
}

std::string pemOf(X509* certificate) {
    BIO* text = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(text, certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(text, &data);
    // The pointer leads into the BIO's own buffer, so the text is copied before the BIO is freed.
    std::string result(data, std::size_t(length));
    BIO_free(text);
    return result;
}

std::string pemOf(EVP_PKEY* key) {
    BIO* text = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the key is written unencrypted.
    PEM_write_bio_PrivateKey(text, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(text, &data);
    std::string result(data, std::size_t(length));
    BIO_free(text);
    return result;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace

// ----- Certificates -----

const TestCertificates& TestCertificates::shared() {
    // Built on the first call and kept until the program exits, so references and paths taken from
    // it stay valid.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates() {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    X509* ca = makeCertificate(caKey, "Stelvane Test CA", 1, -hour, 30 * day, nullptr, nullptr);
    X509* server = makeCertificate(serverKey, "localhost", 2, -hour, day, ca, caKey);
    // Shares serverKey with the valid certificate, which lets serverSettings pair either one with
    // the same private key.
    X509* expired = makeCertificate(serverKey, "localhost", 3, -2 * day, -day, ca, caKey);
    caPEM = pemOf(ca);
    serverKeyPEM = pemOf(serverKey);
    serverCertificatePEM = pemOf(server);
    expiredCertificatePEM = pemOf(expired);
    X509_free(expired);
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    caFile = (directory.path() / "ca.pem").string();
    // No file is written at this path, so a trust store looked up there comes out empty.
    noTrustFile = (directory.path() / "none.pem").string();
    writeFile(caFile, caPEM);
}

// The environment belongs to the whole process and the choice outlives a test, so each test that
// depends on it has to make its own.
void trustTestCA() { setenv("SSL_CERT_FILE", TestCertificates::shared().caFile.c_str(), 1); }

void trustNothing() {
    setenv("SSL_CERT_FILE", TestCertificates::shared().noTrustFile.c_str(), 1);
    // OpenSSL's default lookup uses a file and a directory, so both have to point to nothing.
    setenv("SSL_CERT_DIR", TestCertificates::shared().noTrustFile.c_str(), 1);
}

Dictionary serverSettings(Dictionary more, bool expiredCertificate) {
    const TestCertificates& certificates = TestCertificates::shared();
    auto identity = SecIdentity::createWithPEM(
        expiredCertificate ? certificates.expiredCertificatePEM : certificates.serverCertificatePEM,
        certificates.serverKeyPEM);
    Dictionary settings{{kCFStreamSSLIsServer, Value(true)}, {kCFStreamSSLCertificates, Value(Array{Value(identity)})}};
    for (const auto& [key, value] : more) settings.set(key, value);
    return settings;
}

// ----- A connected pair -----

SocketPair::SocketPair() {
    // On either early return server stays null, which is what the tests assert on.
    if (!listener.listen("localhost")) return;
    if (!client->connectToHost("localhost", listener.port)) return;
    EXPECT_TRUE(runUntil([&] { return !listener.recorder->accepted.empty() && clientRecorder->count("connect") == 1; }))
        << "accepted " << listener.recorder->accepted.size() << ", connected " << clientRecorder->count("connect");
    if (!listener.recorder->accepted.empty()) server = listener.recorder->accepted.front();
}

SocketPair::~SocketPair() {
    // Taken off before the disconnect, so the teardown adds no event to the client's recorder.
    client->synchronouslySetDelegate({});
    client->disconnect();
    if (server) server->synchronouslySetDelegate({});
    listener.socket->synchronouslySetDelegate({});
}

// ----- Programs -----

struct Program::Run {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string inputText;
    std::string outputText;
    int status = -1;
    // Set by the worker as its last step. The plain fields beside it are read by the owner only
    // after joining the worker.
    std::atomic<bool> finished{false};
    std::thread worker;
};

Program::Program(std::vector<std::string> arguments, std::string input) : run_(std::make_shared<Run>()) {
    int inputPipe[2];
    int outputPipe[2];
    // O_CLOEXEC keeps the child from inheriting the original pipe ends; the dup2 copies lose the
    // flag. Holding the write end of its own input, the child would never see that input end.
    if (pipe2(inputPipe, O_CLOEXEC) != 0) return;
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        ::close(inputPipe[0]);
        ::close(inputPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 2);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&run_->pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The child has its own copies by now. Unless the parent closes its copy of the output's write
    // end, the worker's read would never reach the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(inputPipe[0]);
    ::close(outputPipe[1]);
    run_->input = inputPipe[1];
    run_->output = outputPipe[0];
    if (spawned != 0) {
        // The pid is not to be relied on after a failed spawn; -1 makes wait return false and no
        // signal is sent.
        run_->pid = -1;
        ::close(run_->input);
        ::close(run_->output);
        run_->finished = true;
        return;
    }
    run_->inputText = std::move(input);
    run_->worker = std::thread([run = run_] {
        // A program that stops reading makes the write fail, not the test end.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        std::size_t written = 0;
        // A pipe may take only part of the text at a time. An error, such as the program having
        // closed its input, ends the feeding but not the reading below.
        while (written < run->inputText.size()) {
            const ssize_t n = ::write(run->input, run->inputText.data() + written, run->inputText.size() - written);
            if (n <= 0) break;
            written += std::size_t(n);
        }
        ::close(run->input);
        char buffer[4096];
        for (ssize_t n; (n = ::read(run->output, buffer, sizeof buffer)) > 0;) run->outputText.append(buffer, std::size_t(n));
        ::close(run->output);
        int status = 0;
        // An exit status of 1 is stored as 1; a program ended by a signal leaves the -1.
        if (waitpid(run->pid, &status, 0) == run->pid && WIFEXITED(status)) run->status = WEXITSTATUS(status);
        run->finished = true;
    });
}

Program::~Program() {
    if (run_->worker.joinable()) {
        // Killing the program ends its output, which lets the worker leave its read and be joined.
        if (!run_->finished) kill(run_->pid, SIGKILL);
        run_->worker.join();
    }
}

bool Program::wait(double timeoutSeconds) {
    if (run_->pid == -1) return false;
    const bool ended = runUntil([&] { return run_->finished.load(); }, timeoutSeconds);
    if (!ended) kill(run_->pid, SIGKILL);
    // Also reached after a kill, so the output gathered up to then is there for the failure
    // message.
    if (run_->worker.joinable()) run_->worker.join();
    status_ = run_->status;
    output_ = run_->outputText;
    return ended;
}

std::string describeError(const std::optional<NSError>& error) {
    if (!error) return "no error";
    return error->domain() + " " + std::to_string(error->code()) + " " + error->localizedDescription();
}
