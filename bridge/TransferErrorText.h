#pragma once

// What a person reads when a bridge call fails on the way: the loading layer names its
// failures in its own terms ("cannot parse response", "bad URL"); a call's alert says instead,
// in one sentence, what went wrong with the reply or the saved address. The error keeps its
// domain, code and the rest of its user info for the debug log.

#include "platform/foundation/NSError.h"

// The error with its description in the person's words, from the strings table, where the
// loading layer's code names a cause the person can be told of; any other error as it is.
NSError transferErrorInPersonsWords(const NSError& error);
