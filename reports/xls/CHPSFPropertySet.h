#pragma once

// A set of document properties (summary or document summary information), ordered by
// identifier, and the property-set stream made from it.

#include <cstdint>
#include <map>
#include <string>

class CDataStorage;
class CHPSFdoc;

struct CHPSFProperty {
    enum Kind : std::uint16_t { String = 0, Boolean = 1, Int16 = 2, Int32 = 3, FileTime = 4 };

    std::uint16_t identifier = 0;
    std::uint16_t kind = String;
    std::uint64_t value = 0;
    std::string text;  // bytes of a string property
    std::uint32_t offset = 0;

    // Bytes the property takes in the section, its type code included.
    std::uint32_t SectionSize() const;
};

class CHPSFPropertySet {
public:
    static constexpr std::uint32_t SUMMARY_SIZE = 4096;
    // Property 1 names the code page of the set's string properties. Those are stored as the
    // UTF-8 bytes the workbook is given, so every set declares UTF-8: a reader decoding them by
    // any other code page (UTF-16 above all) would show noise.
    static constexpr std::uint16_t CODE_PAGE = 1;
    static constexpr std::uint16_t UTF8_CODE_PAGE = 65001;
    enum Which : std::uint32_t { SummaryInformation = 0, DocumentSummaryInformation = 1 };

    explicit CHPSFPropertySet(std::uint32_t which) : which_(which) {}
    virtual ~CHPSFPropertySet() = default;

    std::uint32_t Which() const { return which_; }
    // A property with the same identifier is replaced.
    void AddProperty(CHPSFProperty property);
    void AddInt16(std::uint16_t identifier, std::uint16_t value);
    void AddInt32(std::uint16_t identifier, std::uint32_t value);
    void AddFileTime(std::uint16_t identifier, std::uint64_t value);
    void AddString(std::uint16_t identifier, std::string text);
    const std::map<std::uint16_t, CHPSFProperty>& Properties() const { return properties_; }
    // Bytes the stream's header and section take (at most StreamSize() to fit).
    std::uint32_t ContentSize() const;

    // 100-nanosecond intervals since 1601-01-01.
    static std::uint64_t FileTimeFromUnixTime(std::int64_t seconds);

    virtual std::uint32_t StreamSize() const { return SUMMARY_SIZE; }
    virtual CHPSFdoc* MakeStream(CDataStorage& storage) const;

private:
    std::uint32_t which_;
    std::map<std::uint16_t, CHPSFProperty> properties_;
};
