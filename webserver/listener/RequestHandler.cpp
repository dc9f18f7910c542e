/*
 * Builds a handler's URL afresh from the current address and port.
 */
#include "webserver/listener/RequestHandler.h"

#include "webserver/listener/Listener.h"

std::string RequestHandler::getUrl() const {
    return "http://" + Listener::getIPAddress() + ":" + std::to_string(Listener::singleton().listenerPort()) + path_;
}
