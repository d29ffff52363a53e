#pragma once
// The CSV text of a cell's value, in the forms the XLSX-to-CSV converter writes.

#include <optional>
#include <string>
#include <string_view>

#include "base/cell_grid.h"

namespace tabulon {

// A number stored without a decimal point or exponent: its decimal digits, any length, without
// leading zeros or a plus sign, and with a minus sign where negative ("-007" gives "-7", "-0"
// gives "0"). None when the stored text is not of that form.
std::optional<std::string> integerText(std::string_view stored);

// Any other number: the shortest decimal that reads back as the same double, with at least one
// digit after the point, in exponent form below 1e-4 and from 1e16 up in magnitude (2.5, 0.1,
// 100.0, 1e-05, 1.5e+16, -0.0); "inf", "-inf" and "nan" for values that are not finite.
std::string floatText(double value);

// A date-formatted number as Excel shows it, rounded to the nearest second (a half second up):
// "YYYY-MM-DD HH:MM:SS". A value that rounds to less than one day (from 0) is a time of day
// alone and gives "HH:MM:SS". In the 1900 system serial 1 is 1900-01-01 and serial 60 is
// Excel's 1900-02-29 (a day that never was, kept so that every later serial shows its real
// date); in the 1904 system serial 0 is 1904-01-01. None for a value that Excel cannot show
// as a date (negative, not finite, or after 9999-12-31 23:59:59).
std::optional<std::string> dateTimeText(double serial, DateSystem system);

// A number in an elapsed-time format ([h]:mm:ss, [mm]:ss and the like), a length in days, as
// total hours whatever the format's leading unit: "H:MM:SS", the hours as many digits as they
// take (no padding: "1:30:00", "25:00:00", "0:00:00"), rounded to the nearest second (a half
// second up, in magnitude), with a leading "-" when negative. The same in either date system.
// None for a value that is not finite or too large to count in seconds exactly.
std::optional<std::string> durationText(double days);

// An ISO 8601 date cell's text ("2021-03-04", "2021-03-04T05:06:07.5Z") in the same form,
// rounded to the nearest second; the time as written, any zone left as it stands. A time of
// day alone ("23:44:51.894") gives "HH:MM:SS", rounded the same way; one that rounds up to the
// next day ("23:59:59.9999") gives "00:00:00". The same in either date system, as the text
// names its moment itself. None for a text of another form and for a moment that rounds past
// 9999-12-31 23:59:59.
std::optional<std::string> isoDateTimeText(std::string_view iso);

// "True" or "False".
std::string_view boolText(bool value);

}  // namespace tabulon
