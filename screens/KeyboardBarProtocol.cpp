/*
 * Holds one maker for the whole program in a function-local static, constructed on first use;
 * registering again replaces it.
 */
#include "screens/KeyboardBarProtocol.h"

namespace {

KeyboardBarProtocol::Maker& registered() {
    static KeyboardBarProtocol::Maker maker;
    return maker;
}

}  // namespace

void KeyboardBarProtocol::setMaker(Maker maker) { registered() = std::move(maker); }

const KeyboardBarProtocol::Maker& KeyboardBarProtocol::maker() { return registered(); }
