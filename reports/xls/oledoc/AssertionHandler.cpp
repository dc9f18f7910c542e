/*
 * Composes the text of a failed check and throws it as an AssertionFailure, so control does not
 * return to the checking code.
 */
#include "reports/xls/oledoc/AssertionHandler.h"

std::string AssertionMessage(const char* condition, const char* file, unsigned line, const char* function) {
    std::string message = "Assertion failed: ";
    // A null pointer must not reach std::string, hence the substitute.
    message += condition ? condition : "???";
    message += " at line " + std::to_string(line);
    if (function) message += std::string(" (") + function + ")";
    message += file ? std::string(" in ") + file : std::string(" in [unidentified source file]");
    return message;
}

void DefaultAssertionHandler(const char* condition, const char* file, unsigned line, const char* function) {
    throw AssertionFailure(AssertionMessage(condition, file, line, function));
}
