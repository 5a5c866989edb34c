#include "calc/baht_text.h"

namespace varnex {

namespace {

constexpr std::u16string_view kDigits[] = {
    u"\u0E28\u0E39\u0E19\u0E22\u0E4C",  // zero
    u"\u0E2B\u0E19\u0E36\u0E48\u0E07",  // one
    u"\u0E2A\u0E2D\u0E07",              // two
    u"\u0E2A\u0E32\u0E21",              // three
    u"\u0E2A\u0E35\u0E48",              // four
    u"\u0E2B\u0E49\u0E32",              // five
    u"\u0E2B\u0E01",                    // six
    u"\u0E40\u0E08\u0E47\u0E14",        // seven
    u"\u0E41\u0E1B\u0E14",              // eight
    u"\u0E40\u0E01\u0E49\u0E32",        // nine
};
// The words for ten, hundred, thousand, ten thousand and hundred thousand.
constexpr std::u16string_view kPlaces[] = {u"\u0E2A\u0E34\u0E1A", u"\u0E23\u0E49\u0E2D\u0E22", u"\u0E1E\u0E31\u0E19",
                                           u"\u0E2B\u0E21\u0E37\u0E48\u0E19", u"\u0E41\u0E2A\u0E19"};
constexpr std::u16string_view kMillion = u"\u0E25\u0E49\u0E32\u0E19";
constexpr std::u16string_view kTwentyPrefix = u"\u0E22\u0E35\u0E48";    // "two" in twenty
constexpr std::u16string_view kOneAfter = u"\u0E40\u0E2D\u0E47\u0E14";  // "one" ending a larger number
constexpr std::u16string_view kBaht = u"\u0E1A\u0E32\u0E17";
constexpr std::u16string_view kExactly = u"\u0E16\u0E49\u0E27\u0E19";
constexpr std::u16string_view kSatang = u"\u0E2A\u0E15\u0E32\u0E07\u0E04\u0E4C";
constexpr std::u16string_view kMinus = u"\u0E25\u0E1A";

// A number below a million, digit by digit from the hundred thousands: each digit with its place, except
// that ten is said without "one", twenty with its own prefix, and a final one after other digits (of this
// group or of the millions before it) has its own word.
void AppendBelowMillion(std::u16string& out, uint64_t n, bool afterOthers)
{
    uint64_t scale = 100000;
    for (int place = 5; place >= 0; --place, scale /= 10) {
        const int digit = static_cast<int>(n / scale % 10);
        if (digit == 0) continue;
        if (place == 1) {
            if (digit == 2) out += kTwentyPrefix;
            else if (digit != 1) out += kDigits[digit];
            out += kPlaces[0];
        } else if (place == 0) {
            out += digit == 1 && afterOthers ? kOneAfter : kDigits[digit];
        } else {
            out += kDigits[digit];
            out += kPlaces[place - 1];
        }
        afterOthers = true;
    }
}

// A positive whole number: its millions (said the same way, recursively), "million", then the rest.
void AppendNumber(std::u16string& out, uint64_t n)
{
    const bool millions = n >= 1000000;
    if (millions) {
        AppendNumber(out, n / 1000000);
        out += kMillion;
    }
    AppendBelowMillion(out, n % 1000000, millions);
}

}  // namespace

std::u16string BahtText(bool negative, uint64_t satang)
{
    const uint64_t baht = satang / 100, cents = satang % 100;
    std::u16string out;
    if (negative && satang != 0) out += kMinus;
    if (baht != 0) {
        AppendNumber(out, baht);
        out += kBaht;
    } else if (cents == 0) {
        out += kDigits[0];
        out += kBaht;
    }
    if (cents == 0) {
        out += kExactly;
    } else {
        AppendNumber(out, cents);
        out += kSatang;
    }
    return out;
}

}  // namespace varnex
