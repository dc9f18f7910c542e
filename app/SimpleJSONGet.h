#pragma once

// A GET of a JSON document from the maker's web service, as the application delegate asks for
// the help-video list: `datareceived` runs on the main queue with the parsed answer, or with
// an empty array when the request failed or the address is not one.

#include <functional>
#include <string>

#include "platform/foundation/Value.h"

void SimpleJSONGet(const std::string& url, std::function<void(const Value&)> datareceived);
