#include "cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace tabulon {

namespace {

std::string shortest(double value, std::chars_format format) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back
// (H. Hinnant's civil-date algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month, day;
};

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// The calendar date of a whole-day serial.
CivilDate serialDate(std::int64_t day, DateSystem system) {
    if (system == DateSystem::Excel1904) return civilFromDays(daysFromCivil(1904, 1, 1) + day);
    // Excel counts 1900 as a leap year: serial 60 is 1900-02-29 and serials before it are one
    // day later than a count from 1899-12-30 would give.
    if (day == 60) return {1900, 2, 29};
    return civilFromDays(daysFromCivil(1899, 12, day < 60 ? 31 : 30) + day);
}

constexpr std::int64_t kSecondsPerDay = 86400;

// Writes `value` as exactly `width` decimal digits ending just before `end`.
void putDigits(char* end, unsigned value, int width) {
    for (int i = 0; i < width; ++i, value /= 10) *--end = static_cast<char>('0' + value % 10);
}

// "HH:MM:SS" at `out` (8 characters).
void putTimeOfDay(char* out, unsigned second) {
    putDigits(out + 2, second / 3600, 2);
    out[2] = ':';
    putDigits(out + 5, second / 60 % 60, 2);
    out[5] = ':';
    putDigits(out + 8, second % 60, 2);
}

// "YYYY-MM-DD HH:MM:SS"; written by hand, as a sheet can hold millions of dates. Years lie
// within 1900-9999, the range Excel shows.
std::string dateTimeString(const CivilDate& date, std::int64_t secondOfDay) {
    char text[19];
    putDigits(text + 4, static_cast<unsigned>(date.year), 4);
    text[4] = '-';
    putDigits(text + 7, date.month, 2);
    text[7] = '-';
    putDigits(text + 10, date.day, 2);
    text[10] = ' ';
    putTimeOfDay(text + 11, static_cast<unsigned>(secondOfDay));
    return std::string(text, sizeof text);
}

// Reads `count` decimal digits at the front of text.
std::optional<unsigned> takeDigits(std::string_view& text, std::size_t count) {
    if (text.size() < count) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    text.remove_prefix(count);
    return value;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// "HH:MM[:SS[.fraction]]" and any zone designator after it, at the front of text: the second
// of the day, rounded to the nearest second (a half up; 86400 when 23:59:59.5 rounds up).
std::optional<std::int64_t> takeTimeOfDay(std::string_view& text) {
    const auto hour = takeDigits(text, 2);
    const bool colon = takeChar(text, ':');
    const auto minute = takeDigits(text, 2);
    if (!hour || !colon || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    unsigned second = 0;
    bool roundUp = false;
    if (takeChar(text, ':')) {
        const auto s = takeDigits(text, 2);
        if (!s || *s > 59) return std::nullopt;
        second = *s;
        if (takeChar(text, '.') || takeChar(text, ',')) {
            if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
            roundUp = text.front() >= '5';
            while (!text.empty() && text.front() >= '0' && text.front() <= '9')
                text.remove_prefix(1);
        }
    }
    // A zone designator is left as it stands: the sheet shows the time as written.
    if (takeChar(text, 'Z')) {
    } else if (takeChar(text, '+') || takeChar(text, '-')) {
        const auto zoneHour = takeDigits(text, 2);
        takeChar(text, ':');
        const auto zoneMinute = takeDigits(text, 2);
        if (!zoneHour || !zoneMinute) return std::nullopt;
    }
    return std::int64_t{*hour} * 3600 + *minute * 60 + second + (roundUp ? 1 : 0);
}

}  // namespace

std::optional<std::string> integerText(std::string_view stored) {
    std::string_view digits = stored;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits == "0") negative = false;
    return (negative ? "-" : "") + std::string(digits);
}

std::string floatText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return shortest(value, std::chars_format::scientific);
    std::string text = shortest(value, std::chars_format::fixed);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::optional<std::string> dateTimeText(double serial, DateSystem system) {
    // Serials beyond 9999-12-31 23:59:59, which Excel shows as ####.
    const double lastSerial = system == DateSystem::Excel1900 ? 2958466.0 : 2957004.0;
    if (!(serial >= 0 && serial < lastSerial)) return std::nullopt;
    const auto seconds = static_cast<std::int64_t>(std::llround(serial * kSecondsPerDay));
    if (seconds >= static_cast<std::int64_t>(lastSerial) * kSecondsPerDay) return std::nullopt;
    const std::int64_t day = seconds / kSecondsPerDay;
    const auto second = static_cast<int>(seconds % kSecondsPerDay);
    if (day != 0) return dateTimeString(serialDate(day, system), second);
    char text[8];
    putTimeOfDay(text, static_cast<unsigned>(second));
    return std::string(text, sizeof text);
}

std::optional<std::string> durationText(double days) {
    // Beyond 2^53 seconds (some 285 million years) whole seconds are no longer exact.
    constexpr double kLargestSeconds = 9007199254740992.0;
    const double exactSeconds = days * kSecondsPerDay;
    if (!(std::fabs(exactSeconds) < kLargestSeconds)) return std::nullopt;
    const std::int64_t seconds = std::llround(exactSeconds);
    const auto magnitude = static_cast<std::uint64_t>(seconds < 0 ? -seconds : seconds);
    char tail[6];  // ":MM:SS"
    tail[0] = ':';
    putDigits(tail + 3, static_cast<unsigned>(magnitude / 60 % 60), 2);
    tail[3] = ':';
    putDigits(tail + 6, static_cast<unsigned>(magnitude % 60), 2);
    std::string text = seconds < 0 ? "-" : "";
    text += std::to_string(magnitude / 3600);
    text.append(tail, sizeof tail);
    return text;
}

std::optional<std::string> isoDateTimeText(std::string_view iso) {
    std::string_view rest = iso;
    // A time of day alone ("23:44:51.894", "T23:44:51") stays a time of day: rounded to the
    // nearest second as a time-formatted number is, and a time that rounds up to midnight
    // ("23:59:59.9999") shows midnight, as a clock does, never a date.
    if (rest.size() > 2 && (rest[2] == ':' || rest.front() == 'T')) {
        takeChar(rest, 'T');
        const auto second = takeTimeOfDay(rest);
        if (!second || !rest.empty()) return std::nullopt;
        char text[8];
        putTimeOfDay(text, static_cast<unsigned>(*second % kSecondsPerDay));
        return std::string(text, sizeof text);
    }
    const auto year = takeDigits(rest, 4);
    const bool dash1 = takeChar(rest, '-');
    const auto month = takeDigits(rest, 2);
    const bool dash2 = takeChar(rest, '-');
    const auto day = takeDigits(rest, 2);
    if (!year || !dash1 || !month || !dash2 || !day || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31)
        return std::nullopt;
    std::int64_t secondOfDay = 0;
    if (takeChar(rest, 'T') || takeChar(rest, ' ')) {
        const auto second = takeTimeOfDay(rest);
        if (!second) return std::nullopt;
        secondOfDay = *second;
    }
    if (!rest.empty()) return std::nullopt;
    const std::int64_t dayNumber = daysFromCivil(*year, *month, *day);
    if (civilFromDays(dayNumber).day != *day) return std::nullopt;  // a day the month lacks
    const std::int64_t seconds = dayNumber * kSecondsPerDay + secondOfDay;
    const std::int64_t days = seconds / kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    // Rounded past 9999-12-31 23:59:59: a date Excel cannot show, written as stored.
    if (date.year > 9999) return std::nullopt;
    return dateTimeString(date, seconds - days * kSecondsPerDay);
}

std::string_view boolText(bool value) { return value ? "True" : "False"; }

}  // namespace tabulon
