#pragma once

// A user number format of a workbook (not owned).

class numformat_t;

class XlsFormat {
public:
    XlsFormat() = default;
    explicit XlsFormat(numformat_t* format) : aFormat(format) {}

    // To pass to XlsExtendedFormat::setFormat.
    numformat_t* format() const { return aFormat; }
    explicit operator bool() const { return aFormat != nullptr; }

private:
    numformat_t* aFormat = nullptr;
};
