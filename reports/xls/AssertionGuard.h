#pragma once

// Runs one operation of the spreadsheet interface: a failed consistency check inside it becomes
// a false result and the workbook's last error, never an exception that reaches the caller.

#include <new>
#include <utility>

#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/oledoc/AssertionHandler.h"

template <class Operation>
bool GuardAssertions(CGlobalRecords& owner, Operation&& operation) {
    try {
        std::forward<Operation>(operation)();
        return true;
    } catch (const AssertionFailure& failure) {
        owner.SetLastError(failure.what());
    } catch (const std::bad_alloc&) {
        owner.SetLastError("Not enough memory.");
    }
    return false;
}
