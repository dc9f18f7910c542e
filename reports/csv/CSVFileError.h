#pragma once

// The error a CSV stream reports when the file system refuses it: "<action> "<path>": <reason>".

#include <string>

#include "platform/foundation/NSError.h"

NSError csvFileError(int code, const std::string& action, const std::string& path);
