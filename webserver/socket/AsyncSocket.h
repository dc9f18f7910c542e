#pragma once

// The asynchronous TCP socket. Each socket owns one serial queue, its socket queue, and all of
// its state is read and written only there. Its methods may be called from any thread: those
// that answer a value run synchronously on the socket queue, requests (reads, writes, setters,
// the disconnect-after calls) asynchronously; a caller already on the socket queue runs them
// directly. Results come back only through the delegate (AsyncSocketDelegate.h), on the
// delegate queue.
//
// A socket either listens (IPv4, IPv6 or both on one port) and hands each accepted connection
// to its delegate as a new socket, or is a connection. Reads and writes wait in two queues and
// complete one at a time, each with a tag of the caller's choosing. A negative time-out means
// none. Closing returns the socket to idle; it keeps its configuration, delegate and user data.
//
// On Linux: writes go out with MSG_NOSIGNAL (a vanished peer is an error, not a signal); the
// IPv6 listener is IPv6-only so that both families can share a port; interfaces are named as
// the system names them ("lo", "eth0"), optionally with a port ("lo:8080"), or "localhost", or
// an address (an IPv6 address is taken whole, never split at its colons).
//
// A connection made outward looks its host up and connects off the socket queue's way: the
// call answers at once, the outcome arrives as socketDidConnectToHost or socketDidDisconnect.
// A connection upgrades to TLS (OpenSSL) in the middle of its request queues (startTLS).
//
// The work is done by parts that hold their own state, all used on the socket queue only:
// accepting (AsyncSocketAcceptor), connecting (AsyncSocketConnector), reading and its queue
// (AsyncSocketReader), writing and its queue (AsyncSocketWriter), TLS (AsyncSocketTLS) and the
// stream pair (AsyncSocketStreams). The socket itself keeps what they share: the descriptors,
// the delegate, the configuration and the started and connected state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <netinet/in.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "webserver/socket/AsyncSocketAcceptor.h"
#include "webserver/socket/AsyncSocketConnector.h"
#include "webserver/socket/AsyncSocketDelegate.h"
#include "webserver/socket/AsyncSocketErrors.h"
#include "webserver/socket/AsyncSocketReader.h"
#include "webserver/socket/AsyncSocketStreams.h"
#include "webserver/socket/AsyncSocketTLS.h"
#include "webserver/socket/AsyncSocketTLSSettings.h"
#include "webserver/socket/AsyncSocketWriter.h"

class AsyncReadPacket;
class SSLContext;

// A read or write timeout that never runs out (any negative one does).
inline constexpr double AsyncSocketNoTimeout = -1;

class AsyncSocket : public std::enable_shared_from_this<AsyncSocket> {
public:
    // A caller's buffer that reads place their bytes into (lengthened as needed).
    using Buffer = std::shared_ptr<Bytes>;

    // A socket queue, when given, must be serial; a global queue raises
    // NSInternalInconsistencyException. Without one the socket makes its own, "AsyncSocket".
    static AsyncSocketPtr initWithDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue,
                                           DispatchQueuePtr socketQueue = nullptr);
    static AsyncSocketPtr initWithSocketQueue(DispatchQueuePtr socketQueue);
    static AsyncSocketPtr init();

    // Closes a socket still open, without telling the delegate: the socket is gone by then.
    ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // ----- Delegate and configuration -----

    std::shared_ptr<AsyncSocketDelegate> delegate();
    void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate);
    void synchronouslySetDelegate(std::weak_ptr<AsyncSocketDelegate> delegate);
    DispatchQueuePtr delegateQueue();
    void setDelegateQueue(DispatchQueuePtr delegateQueue);
    void synchronouslySetDelegateQueue(DispatchQueuePtr delegateQueue);
    void getDelegate(std::shared_ptr<AsyncSocketDelegate>* delegatePtr, DispatchQueuePtr* delegateQueuePtr);
    void setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue);
    void synchronouslySetDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue);

    bool isIPv4Enabled();
    void setIPv4Enabled(bool flag);
    bool isIPv6Enabled();
    void setIPv6Enabled(bool flag);
    bool isIPv4PreferredOverIPv6();
    void setPreferIPv4OverIPv6(bool flag);
    // Whether the end of the incoming stream closes the socket (the default), or a socket that
    // can still write stays open for writing.
    bool autoDisconnectOnClosedReadStream();
    void setAutoDisconnectOnClosedReadStream(bool flag);
    Value userData();
    void setUserData(Value userData);

    // ----- Accepting -----

    // Listens on both families (unless one is disabled) on the port, 0 letting the system
    // choose one port for both. Answers false, with the error when asked, when it cannot.
    bool acceptOnPort(std::uint16_t port, NSError* errPtr = nullptr);
    bool acceptOnInterface(const std::optional<std::string>& interface, std::uint16_t port, NSError* errPtr = nullptr);

    // ----- Connecting -----
    // True when the attempt has started: the outcome arrives later as socketDidConnectToHost,
    // or as socketDidDisconnect with the error (code 3 for the time-out, a "kCFStreamErrorDomainNetDB"
    // error for a failed lookup, the POSIX error of connect). False, with the error when asked,
    // when it cannot start; nothing is reported then. "localhost" and "loopback" are 127.0.0.1
    // and ::1 without asking the resolver; IPv4 is used when the host has both families unless
    // IPv6 is preferred. The interface, named as for accepting ("lo", "127.0.0.1", "lo:5000"),
    // is the local side's address (and port). Reads and writes may be queued at once; they start
    // once connected.

    bool connectToHost(const std::string& host, std::uint16_t onPort, NSError* errPtr = nullptr);
    bool connectToHost(const std::string& host, std::uint16_t onPort, double withTimeout, NSError* errPtr = nullptr);
    bool connectToHost(const std::string& host, std::uint16_t onPort, const std::optional<std::string>& viaInterface,
                       double withTimeout, NSError* errPtr = nullptr);
    bool connectToAddress(const Bytes& remoteAddr, NSError* errPtr = nullptr);
    bool connectToAddress(const Bytes& remoteAddr, double withTimeout, NSError* errPtr = nullptr);
    // A socket address: 16 bytes of IPv4 or 28 of IPv6.
    bool connectToAddress(const Bytes& remoteAddr, const std::optional<std::string>& viaInterface, double withTimeout,
                          NSError* errPtr = nullptr);

    // ----- Closing -----

    // Closes at once: pending reads and writes are dropped, and a started socket reports
    // socketDidDisconnect with no error.
    void disconnect();
    // Refuse new requests and close once the pending reads, writes, or both have completed.
    void disconnectAfterReading();
    void disconnectAfterWriting();
    void disconnectAfterReadingAndWriting();

    // ----- Status -----

    bool isDisconnected();
    bool isConnected();
    std::optional<std::string> connectedHost();
    std::uint16_t connectedPort();
    std::optional<std::string> localHost();
    std::uint16_t localPort();
    std::optional<Bytes> connectedAddress();
    std::optional<Bytes> localAddress();
    bool isIPv4();
    bool isIPv6();
    bool isSecure();
    // For use on the socket queue: each reads its own family's descriptor.
    std::optional<std::string> connectedHost4();
    std::optional<std::string> connectedHost6();
    std::uint16_t connectedPort4();
    std::uint16_t connectedPort6();
    std::optional<std::string> localHost4();
    std::optional<std::string> localHost6();
    std::uint16_t localPort4();
    std::uint16_t localPort6();

    // ----- Reading -----
    // Requests that fail their checks (offset past the buffer's end, a zero length, an empty
    // terminator, a maximum shorter than the terminator) are ignored without any callback, as
    // are requests before accepting or after a disconnect-after call.

    // Whatever has arrived (at least one byte), at most maxLength when above 0.
    void readDataWithTimeout(double timeout, long tag);
    void readDataWithTimeout(double timeout, Buffer buffer, std::size_t bufferOffset, long tag);
    void readDataWithTimeout(double timeout, Buffer buffer, std::size_t bufferOffset, std::size_t maxLength, long tag);
    // Exactly `length` bytes.
    void readDataToLength(std::size_t length, double withTimeout, long tag);
    void readDataToLength(std::size_t length, double withTimeout, Buffer buffer, std::size_t bufferOffset, long tag);
    // Up to and including the terminator; past maxLength (when above 0) the socket closes with
    // code 6.
    void readDataToData(Bytes data, double withTimeout, long tag);
    void readDataToData(Bytes data, double withTimeout, Buffer buffer, std::size_t bufferOffset, long tag);
    void readDataToData(Bytes data, double withTimeout, std::size_t maxLength, long tag);
    void readDataToData(Bytes data, double withTimeout, Buffer buffer, std::size_t bufferOffset, std::size_t maxLength,
                        long tag);
    // The current read's tag, bytes done and total, and the fraction done; NaN with no read.
    float progressOfReadReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr);

    // ----- Writing -----

    // The bytes are sent as they are when their turn comes, never copied. Empty data is ignored.
    void writeData(std::shared_ptr<const Bytes> data, double withTimeout, long tag);
    void writeData(Bytes data, double withTimeout, long tag);
    float progressOfWriteReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr);

    // ----- TLS -----

    // Queues an upgrade after the reads and writes already queued; those queued later wait for
    // the handshake and go encrypted. socketDidSecure follows the handshake. The settings' keys
    // are in AsyncSocketTLSSettings.h. A connection upgrades once: later calls are dropped. A
    // failure closes the socket: code 8 for settings that cannot be applied, else a
    // "kCFStreamErrorDomainSSL" error with the TLS status (-9806: the peer went away).
    void startTLS(Dictionary tlsSettings);

    // ----- Advanced -----

    // Runs the block on the socket queue and waits for it (at once when already there).
    void performBlock(const std::function<void()>& block);
    // Valid only on the socket queue (inside performBlock); -1 elsewhere.
    int socketFD();
    int socket4FD();
    int socket6FD();
    // The TLS session once an upgrade has begun, else null (also off the socket queue).
    SSLContext* sslContext();
    // Asks that the connection be kept while the application is in the background; false off
    // the socket queue or without a connection. Linux keeps every connection, so it only
    // checks. With the caveat, the pair of streams it lays is left unopened.
    bool enableBackgroundingOnSocket();
    bool enableBackgroundingOnSocketWithCaveat();
    // Code running on a queue that the socket queue targets counts as running on the socket
    // queue once that queue is marked.
    void markSocketQueueTargetQueue(const DispatchQueuePtr& socketNewTargetQueue);
    void unmarkSocketQueueTargetQueue(const DispatchQueuePtr& socketOldTargetQueue);

    // ----- Class utilities -----

    static std::string hostFromSockaddr4(const sockaddr_in& pSockaddr4);
    static std::string hostFromSockaddr6(const sockaddr_in6& pSockaddr6);
    static std::uint16_t portFromSockaddr4(const sockaddr_in& pSockaddr4);
    static std::uint16_t portFromSockaddr6(const sockaddr_in6& pSockaddr6);
    // An IPv4 (16 bytes at least) or IPv6 (28 bytes at least) socket address.
    static bool getHost(std::string* hostPtr, std::uint16_t* portPtr, const Bytes& fromAddress);
    static std::optional<std::string> hostFromAddress(const Bytes& address);
    static std::uint16_t portFromAddress(const Bytes& address);
    static Bytes CRLFData();
    static Bytes CRData();
    static Bytes LFData();
    static Bytes ZeroData();

private:
    AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue,
                DispatchQueuePtr socketQueue);

    // The state bits the parts share; each part keeps its own.
    struct Flag {
        static constexpr std::uint32_t started = 0x1;
        static constexpr std::uint32_t connected = 0x2;
        static constexpr std::uint32_t readsWritesForbidden = 0x4;
        static constexpr std::uint32_t disconnectAfterReads = 0x20;
        static constexpr std::uint32_t disconnectAfterWrites = 0x40;
    };
    // Configuration bits of config_; they survive closing.
    struct Config {
        static constexpr std::uint16_t ipv4Disabled = 0x1;
        static constexpr std::uint16_t ipv6Disabled = 0x2;
        static constexpr std::uint16_t preferIPv6 = 0x4;
        static constexpr std::uint16_t allowHalfDuplex = 0x8;
    };

    // Reaching the socket queue.
    bool isOnSocketQueue() const;
    void onSocketQueueSync(const std::function<void()>& block);
    void onSocketQueueAsync(std::function<void()> block);
    // What `read` answers, read on the socket queue.
    template <class Read>
    auto readOnSocketQueue(Read read) {
        decltype(read()) result{};
        onSocketQueueSync([&] { result = read(); });
        return result;
    }
    // Calls the delegate on its queue, with strong references to it and to the socket, when
    // both a delegate and a delegate queue are set and the socket is not being destroyed;
    // whether it did.
    bool notifyDelegate(std::function<void(AsyncSocketDelegate&, AsyncSocket&)> call);
    bool hasConfig(std::uint16_t bit);
    void setConfig(std::uint16_t bit, bool on);

    void queueRead(std::shared_ptr<AsyncReadPacket> packet);
    // The connection's descriptor (a listener may hold both).
    int connectionFD() const { return socket4FD_ != -1 ? socket4FD_ : socket6FD_; }
    void setupReadAndWriteSourcesForNewlyConnectedSocket(int socketFD);
    void closeWithError(std::optional<NSError> error);
    // Closes once what disconnectAfterReading/Writing waits for has ended.
    void maybeClose();

    std::uint32_t flags_ = 0;
    std::uint16_t config_ = 0;
    std::weak_ptr<AsyncSocketDelegate> delegate_;
    DispatchQueuePtr delegateQueue_;
    int socket4FD_ = -1;
    int socket6FD_ = -1;
    DispatchQueuePtr socketQueue_;
    // Its address is the key of the value that marks a target queue as the socket queue.
    const char isOnSocketQueueOrTargetQueueKey_ = 0;
    Value userData_;
    // Set while the destructor closes: nothing is reported for a socket that is gone.
    bool destroying_ = false;

    // The parts, each with its own state; they reach the state above and each other.
    friend class AsyncSocketAcceptor;
    friend class AsyncSocketConnector;
    friend class AsyncSocketReader;
    friend class AsyncSocketWriter;
    friend class AsyncSocketTLS;
    friend class AsyncSocketStreams;
    AsyncSocketAcceptor acceptor_{*this};
    AsyncSocketConnector connector_{*this};
    AsyncSocketReader reader_{*this};
    AsyncSocketWriter writer_{*this};
    AsyncSocketTLS tls_{*this};
    AsyncSocketStreams streams_{*this};
};
