#pragma once

// Connecting outward: to a host name or address text, looked up off the socket queue, or to a
// socket address; optionally bound to a local interface; with an optional time-out. Every
// attempt carries the connectIndex it started with, and ending the attempt (connected, failed,
// timed out or closed) moves the index on, so a late result of an abandoned attempt is dropped.
// Part of one AsyncSocket; used only on its socket queue, but for the lookup.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class AsyncSocket;

class AsyncSocketConnector {
public:
    explicit AsyncSocketConnector(AsyncSocket& socket) : socket_(socket) {}
    AsyncSocketConnector(const AsyncSocketConnector&) = delete;
    AsyncSocketConnector& operator=(const AsyncSocketConnector&) = delete;

    // Start an attempt; the error when it cannot start (nothing is reported then).
    std::optional<NSError> connectToHost(const std::string& host, std::uint16_t port,
                                         const std::optional<std::string>& viaInterface, double timeout);
    std::optional<NSError> connectToAddress(const Bytes& remoteAddr, const std::optional<std::string>& viaInterface,
                                            double timeout);
    // Ends the attempt under way, its time-out and its watch on the descriptor.
    void endConnectTimeout();

private:
    bool preConnectWithInterface(const std::optional<std::string>& interface, NSError* errPtr);
    static void lookup(const std::weak_ptr<AsyncSocket>& weakSelf, int aConnectIndex, const std::string& host,
                       std::uint16_t port);
    void lookupDidSucceed(int aConnectIndex, const Bytes& address4, const Bytes& address6);
    void lookupDidFail(int aConnectIndex, const NSError& error);
    bool connectWithAddress4(Bytes address4, Bytes address6, NSError* errPtr);
    void didConnect(int aConnectIndex);
    void didNotConnect(int aConnectIndex, const NSError& error);
    void startConnectTimeout(double timeout);
    void doConnectTimeout();

    AsyncSocket& socket_;
    int connectIndex_ = 0;
    // Local addresses to bind the attempt's descriptor to.
    Bytes connectInterface4_;
    Bytes connectInterface6_;
    DispatchSourcePtr connectTimer_;
    // Writability of the descriptor while its connect is under way.
    DispatchSourcePtr connectSource_;
};
