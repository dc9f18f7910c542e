// Formatting a date and a number with a formatter kept for the process, with one made per
// call, and with ICU's own formatter called directly (the floor). The application keeps one
// formatter per kind for its date and number texts; these figures show what that saves.

#include <memory>

#include <benchmark/benchmark.h>
#include <unicode/decimfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSNumberFormatter.h"

namespace {

// Read as seconds since 1970, as the ICU floor does, this is 5 March 2024, 14:30:25 GMT. Each date
// loop adds 60 before formatting, so the first text is for 14:31 and no two iterations of a run
// ask for the same minute.
constexpr double kSeconds = 1709649025;

// Locale, zone and styles are set explicitly to match those of BM_DateIcuFloor; change both
// together or the figures no longer compare the same text.
NSDateFormatter medium() {
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale("en_US"));
    formatter.setTimeZone(NSTimeZone::GMT());
    formatter.setDateStyle(NSDateFormatterStyle::MediumStyle);
    formatter.setTimeStyle(NSDateFormatterStyle::ShortStyle);
    return formatter;
}

void BM_DateKeptFormatter(benchmark::State& state) {
    const NSDateFormatter formatter = medium();
    double seconds = kSeconds;
    for (auto _ : state) benchmark::DoNotOptimize(formatter.stringFromDate(Date{seconds += 60}));
}
BENCHMARK(BM_DateKeptFormatter);

void BM_DateFormatterPerCall(benchmark::State& state) {
    double seconds = kSeconds;
    // medium() is called inside the timed loop, so each text also pays for building and
    // configuring a formatter.
    for (auto _ : state) benchmark::DoNotOptimize(medium().stringFromDate(Date{seconds += 60}));
}
BENCHMARK(BM_DateFormatterPerCall);

void BM_DateIcuFloor(benchmark::State& state) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale("en_US")));
    // The format takes ownership of the zone, so nothing here deletes it.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    double seconds = kSeconds;
    for (auto _ : state) {
        icu::UnicodeString text;
        // ICU counts dates in milliseconds, hence the factor of 1000. The result is appended to
        // text, so each pass needs a fresh string.
        format->format((seconds += 60) * 1000.0, text);
        std::string out;
        text.toUTF8String(out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DateIcuFloor);

NSNumberFormatter currency() {
    NSNumberFormatter formatter;
    formatter.setLocale(NSLocale("de_DE"));
    formatter.setNumberStyle(NSNumberFormatterStyle::CurrencyStyle);
    formatter.setMaximumFractionDigits(2);
    return formatter;
}

void BM_NumberKeptFormatter(benchmark::State& state) {
    const NSNumberFormatter formatter = currency();
    double value = 1234.5;
    // The values run 1234.75, 1235, 1235.25 and so on: quarters are exact in binary and fit the
    // two fraction digits, so no rounding is involved.
    for (auto _ : state) benchmark::DoNotOptimize(formatter.stringFromNumber(value += 0.25));
}
BENCHMARK(BM_NumberKeptFormatter);

void BM_NumberFormatterPerCall(benchmark::State& state) {
    double value = 1234.5;
    for (auto _ : state) benchmark::DoNotOptimize(currency().stringFromNumber(value += 0.25));
}
BENCHMARK(BM_NumberFormatterPerCall);

void BM_NumberIcuFloor(benchmark::State& state) {
    // ICU functions return at once when the status passed in already holds a failure, so it has to
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu::Locale("de_DE"), UNUM_CURRENCY, status));
    format->setMaximumFractionDigits(2);
    double value = 1234.5;
    for (auto _ : state) {
        icu::UnicodeString text;
        format->format(value += 0.25, text);
        std::string out;
        text.toUTF8String(out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NumberIcuFloor);

}  // namespace

BENCHMARK_MAIN();
