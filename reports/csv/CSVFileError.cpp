/*
 * Builds the NSError for a failed system call and keeps the path in its user info as well.
 */
#include "reports/csv/CSVFileError.h"

#include <cstring>

NSError csvFileError(int code, const std::string& action, const std::string& path) {
    NSError error = NSError::withDescription("NSPOSIXErrorDomain", code, action + " \"" + path + "\": " + std::strerror(code));
    error.mutableUserInfo().set(NSFilePathErrorKey, Value(path));
    return error;
}
