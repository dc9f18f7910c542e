/*
 * Takes the three parts over by move and throws the exception by value, so a handler can catch it
 * as NSException or as std::exception.
 */
#include "platform/foundation/NSException.h"

NSException::NSException(std::string name, std::string reason, Dictionary userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

void NSException::raise(std::string name, std::string reason, Dictionary userInfo) {
    throw NSException(std::move(name), std::move(reason), std::move(userInfo));
}
