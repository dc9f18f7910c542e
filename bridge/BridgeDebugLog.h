#pragma once

// Where the bridge client writes what it does not show the user (failures nobody listens
// to). Lines go to the error stream until the application's debug log takes them over. Main
// queue only, where the bridge client delivers what it does.

#include <functional>
#include <string>

void writeBridgeDebugLog(const std::string& line);
// nullptr puts the error stream back.
void setBridgeDebugLogWriter(std::function<void(const std::string& line)> writer);
