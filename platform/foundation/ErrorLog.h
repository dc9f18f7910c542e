#pragma once

// The program's one way to report on its error stream: a line at a time (the newline is
// added), written in one piece so that lines from several threads do not mix, and through
// the stream's descriptor, so that the debug preference's redirection into a file takes every
// line. While an ErrorLogCapture is alive the lines go to it instead, for a test to read.
//
// Any thread.

#include <string>
#include <string_view>
#include <vector>

void logLine(std::string_view line);

class ErrorLogCapture {
public:
    ErrorLogCapture();
    ~ErrorLogCapture();
    ErrorLogCapture(const ErrorLogCapture&) = delete;
    ErrorLogCapture& operator=(const ErrorLogCapture&) = delete;

    // What was logged since the capture began, in order.
    std::vector<std::string> lines() const;
    // Some line holds text.
    bool contains(std::string_view text) const;

private:
    friend void logLine(std::string_view line);
    ErrorLogCapture* outer_ = nullptr;  // the capture this one stands in for, restored at its end
    std::vector<std::string> lines_;
};
