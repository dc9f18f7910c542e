// Text from outside reaches the formatters (numbers and dates typed into forms, dates in
// HTTP headers) and the file reader's encoding detection (files the user opens).

#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumberFormatter.h"

namespace {

// Built once and shared by all inputs of the process, so the locales and patterns are set up a
// single time. An input must leave the formatters unchanged, or the result of the next would
// depend on it.
struct Formatters {
    NSNumberFormatter decimal, currency;
    NSDateFormatter wire, http, styled;
    // The process id keeps fuzz processes running side by side from overwriting each other's file.
    std::string scratch = "/tmp/stelvane-fuzz-text-" + std::to_string(::getpid());

    Formatters() {
        decimal.setLocale(NSLocale("en_US"));
        decimal.setNumberStyle(NSNumberFormatterStyle::DecimalStyle);
        currency.setLocale(NSLocale("de_DE"));
        currency.setNumberStyle(NSNumberFormatterStyle::CurrencyStyle);
        wire.setLocale(NSLocale("en_US_POSIX"));
        wire.setTimeZone(NSTimeZone::GMT());
        wire.setDateFormat("yyyy-MM-dd HH:mm:ss ZZZ");
        http.setLocale(NSLocale("en_US"));
        http.setTimeZone(NSTimeZone::GMT());
        // The quoted 'GMT' is literal text and sets no zone, so the time zone has to be given
        // separately above.
        http.setDateFormat("EEE, dd MMM y HH:mm:ss 'GMT'");
        styled.setLocale(NSLocale("fr_FR"));
        styled.setDateStyle(NSDateFormatterStyle::FullStyle);
        styled.setTimeStyle(NSDateFormatterStyle::LongStyle);
    }
    // Runs at normal process exit, because the only instance is a function-local static; a trap
    // ends the process without it and leaves the file behind.
    ~Formatters() { ::unlink(scratch.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Formatters f;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Only a text that parsed is formatted again, so the writer meets values that outside text can
    // really produce.
    for (const NSNumberFormatter* numbers : {&f.decimal, &f.currency}) {
        if (const auto number = numbers->numberFromString(text)) (void)numbers->stringFromNumber(*number);
    }
    for (const NSDateFormatter* dates : {&f.wire, &f.http, &f.styled}) {
        if (const auto date = dates->dateFromString(text)) (void)dates->stringFromDate(*date);
    }

    NSFileManager& files = NSFileManager::defaultManager();
    // When the write fails the check is skipped, so bytes left by an earlier input are not judged
    // as this one's.
    if (files.writeData(f.scratch, Bytes(data, data + size), false)) {
        NSFileManager::TextEncoding used;
        // An empty result is accepted: bytes may be refused, but not decoded into bad text.
        const auto read = files.stringWithContentsOfFile(f.scratch, &used);
        // Whatever the bytes, the text handed on is UTF-8 that a JSON writer accepts.
        if (read && !Value(*read).toJSON()) __builtin_trap();
    }
    return 0;
}
