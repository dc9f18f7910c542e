#pragma once

// The sockets libcurl opens for the transfers, opened and closed through us so that a kept-alive
// connection can be looked at before it carries another request. A server may write on an idle
// connection unasked (a second reply, the rest of a body longer than its Content-Length said):
// those bytes would be read as the answer to the next request sent there. A connection that
// already carried a request and has bytes waiting is never given another one.
//
// Network thread only, as libcurl's calls into it are.

#include <string_view>
#include <unordered_map>

class TransferSockets {
public:
    // Has libcurl open and close the easy handle's sockets through this.
    void attach(void* easy);

    // Called as a request is about to go out on the connection with that local address and port
    // (libcurl names it so): false when that connection carried a request before and bytes sent
    // since wait unread on it. Counts the request as carried otherwise.
    bool mayCarryRequest(std::string_view localAddress, int localPort);

private:
    static int openSocket(void* self, int purpose, void* address);
    static int closeSocket(void* self, int socket);

    // Each open socket, and whether a request went out on it.
    std::unordered_map<int, bool> carried_;
};
