#pragma once

// Where the bridge client writes what it does not show the user (failures nobody listens
// to). Lines go to the error stream until the application's debug log takes them over.

#include <functional>
#include <string>

void writeBridgeDebugLog(const std::string& line);
// nullptr puts the error stream back. Callable from any thread.
void setBridgeDebugLogWriter(std::function<void(const std::string& line)> writer);
