/*
 * Keeps the dictionary as the link's associated value; reading gives an empty one when no
 * dictionary is stored there.
 */
#include "toolkit/CADisplayLink+LXUserInfo.h"

namespace {

constexpr const char* kKey = "LX_userInfo";

}  // namespace

Dictionary LX_userInfo(const CADisplayLink& link) {
    Value stored = link.associatedValue(kKey);
    return stored.isDictionary() ? stored.asDictionary() : Dictionary();
}

void setLX_userInfo(CADisplayLink& link, Dictionary userInfo) { link.setAssociatedValue(kKey, Value(std::move(userInfo))); }
