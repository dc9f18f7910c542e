#pragma once

// A rectangle of cells of a sheet (not owned).

class cellrange_t;

class XlsRange {
public:
    XlsRange() = default;
    explicit XlsRange(cellrange_t* range) : aRange(range) {}

    cellrange_t* range() const { return aRange; }
    explicit operator bool() const { return aRange != nullptr; }

    // Solid fill of that colour option (0 to 58) on every cell, making blank cells where none
    // exist; false when refused.
    bool cellColor(int option);

private:
    cellrange_t* aRange = nullptr;
};
