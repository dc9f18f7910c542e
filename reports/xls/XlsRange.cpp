/*
 * Runs a range's fill under GuardAssertions with its sheet's owner; without a range it answers
 * false.
 */
#include "reports/xls/XlsRange.h"

#include "reports/xls/AssertionGuard.h"
#include "reports/xls/cellrange_t.h"
#include "reports/xls/sheetrec_t.h"

bool XlsRange::cellColor(int option) {
    if (!aRange) return false;
    return GuardAssertions(aRange->sheet->Owner(), [&] { aRange->CellColour(option); });
}
