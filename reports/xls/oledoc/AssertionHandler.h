#pragma once

// Every consistency check of the spreadsheet writer reports through one handler. It composes
// a readable message and throws AssertionFailure; the writer's public operations catch it and
// hand back an error result, so a failed check never ends the process.

#include <stdexcept>
#include <string>

class AssertionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Assertion failed: <condition> at line <line> (<function>) in <file>"; absent texts read
// "???" (condition), nothing (function) and "[unidentified source file]" (file).
std::string AssertionMessage(const char* condition, const char* file, unsigned line, const char* function);

[[noreturn]] void DefaultAssertionHandler(const char* condition, const char* file, unsigned line,
                                          const char* function);

#define XLS_ASSERT(condition, text)                                         \
    do {                                                                    \
        if (!(condition)) DefaultAssertionHandler(text, __FILE__, __LINE__, __func__); \
    } while (0)
