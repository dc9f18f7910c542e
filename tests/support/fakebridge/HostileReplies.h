#pragma once

// Replies a broken or hostile bridge might send, made from a good one, for the fake bridge to
// serve (FakeBridge::Override::body): cut short, not an object, and at each place of the reply
// (the first element standing for every element of a list) a value of the wrong kind, a null,
// negative and huge numbers, a text of 2 MB, a list nested 10,000 deep and text that is not
// UTF-8; then every value null at once and, for a matrix reply, columns that share an Order.

#include <string>
#include <vector>

#include "platform/foundation/Value.h"

struct HostileReply {
    std::string name;  // what was done, and where: "Tables/0/TotalPages: -5"
    std::string body;
};

std::vector<HostileReply> hostileReplies(const Value& good);
