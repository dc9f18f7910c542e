#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Guid.h"
#include "platform/foundation/NSException.h"

namespace {

const GuidBytes sample = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                          0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

TEST(Guid, EveryTextFormParsesBackToTheSameBytes) {
    struct Case {
        unsigned flags;
        const char* text;
    };
    const Case cases[] = {
        {0, "0123456789abcdeffedcba9876543210"},
        {1, "01234567-89ab-cdef-fedc-ba9876543210"},
        {2, "{0123456789abcdeffedcba9876543210}"},
        {3, "{01234567-89ab-cdef-fedc-ba9876543210}"},
        {5, "(01234567-89ab-cdef-fedc-ba9876543210)"},
        {6, "{0123456789abcdeffedcba9876543210}"},  // braces win over parentheses
        {9, "01234567-89AB-CDEF-FEDC-BA9876543210"},
        {12, "(0123456789ABCDEFFEDCBA9876543210)"},
    };
    const Guid guid(sample);
    for (const Case& c : cases) {
        EXPECT_EQ(guid.stringValueWithFormat(c.flags), c.text) << c.flags;
        const auto parsed = Guid::guidFromString(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->uuidBytes(), sample) << c.text;
        EXPECT_EQ(Guid(std::string_view(c.text)).uuidBytes(), sample) << c.text;
    }
    EXPECT_EQ(guid.stringValue(), "01234567-89ab-cdef-fedc-ba9876543210");
    EXPECT_EQ(guid.description(), guid.stringValue());
    EXPECT_EQ(guid.compactStringValue(), "0123456789abcdeffedcba9876543210");
    // Mixed case reads as well.
    EXPECT_EQ(Guid::guidFromString("{01234567-89aB-CdEf-fEdC-bA9876543210}")->uuidBytes(), sample);
}

TEST(Guid, TextThatIsNotAGuidIsRefused) {
    const char* cases[] = {
        "01234567-89ab-cdef-fedc-ba987654321",    // 35 characters
        "01234567x89ab-cdef-fedc-ba9876543210",   // a letter where a dash belongs
        "0123456789a-cdef-fedc-ba98765432100",    // 36 characters, dash out of place
        "0123456789abcdeffedcba987654321g",       // a non-digit
        "-123456789abcdeffedcba9876543210",       // only 31 digits
        "0123456789abcdeffedcba987654321-",       // only 31 digits
        "{123456789abcdeffedcba9876543210}",      // braces around 31 digits
        "0123456789abcdeffedcba98765432100",      // 33 digits
        "{0123456789abcdeffedcba9876543210)",     // brackets that do not match
        "(0123456789abcdeffedcba9876543210}",
        "{0123456789abcdeffedcba98765432}",       // a bracket needs length 34 or 38
        "{01234567-89ab-cdef-fedc-ba9876543210",  // no closing bracket
        "{01234567+89ab-cdef-fedc-ba9876543210}",
        " 0123456789abcdeffedcba987654321",
        "0123456789abcdeffedcba98765432\xc3\xa9",  // a non-ASCII letter
        "{",
        "-",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(Guid::guidFromString(text)) << text;
        std::uint8_t buffer[16];
        std::memset(buffer, 0xaa, sizeof buffer);
        EXPECT_FALSE(Guid::guidBytesFromString(text, buffer)) << text;
        EXPECT_EQ(std::memcmp(buffer, Guid::emptyGuid().uuidBytes().data(), 16), 0) << "buffer not zeroed: " << text;
        try {
            Guid guid{std::string_view(text)};
            ADD_FAILURE() << "parsed " << text;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), "Guid wrong format");
            EXPECT_EQ(e.reason(), std::string("The string ") + text + " is not a value guid");
        }
    }
    // Empty text fails and leaves the buffer alone.
    std::uint8_t buffer[16];
    std::memset(buffer, 0xaa, sizeof buffer);
    EXPECT_FALSE(Guid::guidBytesFromString("", buffer));
    EXPECT_EQ(buffer[0], 0xaa);
    EXPECT_FALSE(Guid::guidFromString(""));
    EXPECT_THROW(Guid{std::string_view()}, NSException);
}

TEST(Guid, EqualityHashAndEmptiness) {
    const Guid a(sample);
    const Guid b(sample.data());
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a.isEmpty());
    EXPECT_FALSE(a.isEqual(Guid::emptyGuid()));

    // The four little-endian words combined by exclusive or.
    const GuidBytes words = {1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0x80};
    EXPECT_EQ(Guid(words).hash(), 0x8000000fu);

    EXPECT_EQ(Guid::emptyGuid().hash(), 0u);
    EXPECT_TRUE(Guid::emptyGuid().isEmpty());
    EXPECT_TRUE(Guid().isEmpty());
    EXPECT_EQ(&Guid::emptyGuid(), &Guid::emptyGuid());
    EXPECT_FALSE(Guid::guidFromString("00000000-0000-0000-0000-000000000001")->isEmpty());

    // Only a Guid itself is equal, not a subclass with the same bytes, nor another object.
    struct DerivedGuid : Guid {
        using Guid::Guid;
    };
    EXPECT_FALSE(a.isEqual(DerivedGuid(sample)));
    EXPECT_FALSE(a.isEqual(Object()));
}

TEST(Guid, ArchiveRoundTripAndShortDataGivesTheEmptyGuid) {
    Dictionary archive;
    Guid(sample).encodeWithCoder(archive);
    EXPECT_EQ(archive.get("data"), Value(Bytes(sample.begin(), sample.end())));
    EXPECT_EQ(Guid(archive).uuidBytes(), sample);

    const Dictionary broken[] = {
        {{"data", Value(Bytes(15, 0x11))}},
        {{"data", Value(Bytes(17, 0x11))}},
        {{"data", Value("0123456789abcdeffedcba9876543210")}},
        {},
    };
    for (const Dictionary& archive : broken) EXPECT_TRUE(Guid(archive).isEmpty());

    std::uint8_t buffer[16] = {};
    Guid(sample).byteDataToBuffer(buffer);
    EXPECT_EQ(Guid(buffer), Guid(sample));
}

TEST(Guid, RandomGuidsAreVersionFourAndDistinct) {
    const Guid first = Guid::randomGuid();
    const Guid second = Guid::randomGuid();
    EXPECT_NE(first, second);
    for (const Guid& guid : {first, second}) {
        EXPECT_EQ(guid.uuidBytes()[6] >> 4, 4);
        EXPECT_EQ(guid.uuidBytes()[8] >> 6, 2);
        EXPECT_EQ(Guid::guidFromString(guid.stringValue()), guid);
    }
}

}  // namespace
