#pragma once

// What the TLS and connect tests share: test certificates made at run time (a test CA and a
// server certificate for "localhost", 127.0.0.1 and ::1 signed by it), an outgoing socket
// connected to an accepted one, and independent programs (curl, openssl) run as peers.

#include <string>
#include <vector>

#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/webserver/socket/SocketTesting.h"

struct TestCertificates {
    std::string caPEM;
    std::string serverKeyPEM;
    std::string serverCertificatePEM;  // valid from an hour ago for a day
    std::string expiredCertificatePEM;  // the same names and key, expired yesterday
    TemporaryDirectory directory;
    std::string caFile;       // the CA as a PEM file, for the independent peers
    std::string noTrustFile;  // a trust store path that holds nothing

    // Made once per test program.
    static const TestCertificates& shared();
    TestCertificates();
};

// The trust store of the socket's own clients.
void trustTestCA();
void trustNothing();

// Settings of a server socket showing the certificate (the valid one by default), with more
// entries added.
Dictionary serverSettings(Dictionary more = {}, bool expiredCertificate = false);

// An outgoing socket connected to "localhost" and the socket that accepted it; both record on
// the main queue.
struct SocketPair {
    Listener listener;
    std::shared_ptr<Recorder> clientRecorder = std::make_shared<Recorder>();
    AsyncSocketPtr client = AsyncSocket::initWithDelegate(clientRecorder, DispatchQueue::main());
    AsyncSocketPtr server;

    SocketPair();
    ~SocketPair();
    Recorder& serverRecorder() { return *listener.recorder; }
};

// A program run to its end off the main thread while the test runs the main loop.
class Program {
public:
    // Starts it with the input on its standard input (closed after it).
    Program(std::vector<std::string> arguments, std::string input = {});
    ~Program();
    // Runs the main loop until it has ended (killed after the time-out); false when it had to
    // be killed or could not start.
    bool wait(double timeoutSeconds = waitCeiling());
    int status() const { return status_; }  // the exit status, -1 when it did not exit
    // Standard output and error together.
    const std::string& output() const { return output_; }

private:
    struct Run;
    std::shared_ptr<Run> run_;
    int status_ = -1;
    std::string output_;
};

// How an error reads in a failure message.
std::string describeError(const std::optional<NSError>& error);
