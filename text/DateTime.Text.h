#pragma once

#include <string>
#include <string_view>

// Date and time texts of the reports. Date-times are days since 1899-12-30 (local time).
// Linux locales have no separate date and time separators, so "/" and ":" are written.

// "yy/mm/dd hh:mm:ss", e.g. "24/05/01 13:45:07": the pause lines' own form, kept as it was.
std::string FormatShortDateTime(double DateTime);
// "yyyy/mm/dd hh:mm", e.g. "2024/05/01 13:45": the one form of every other date-time that a
// report, log or terminal line shows (the pass header's), so that a log reads in one format.
std::string FormatDateTimeToMinute(double DateTime);
// A time of a result file ("2026-12-10T12:13:05+09:00", the local time with its offset) in that
// form: "2026/12/10 12:13"; a text that does not begin as such a time is returned as it is.
std::string FormatIso8601ToMinute(std::string_view Iso);
// "hh:mm:ss" of what a duration (in days) exceeds its whole days: 25 hours -> "01:00:00".
// A negative duration (the clock was set back) shows as "00:00:00".
std::string FormatDurationTimeOfDay(double Days);
// "d:hh:mm:ss" with the whole days first: 1 day 2:03:04 -> "1:02:03:04".
std::string FormatDurationWithDays(double Days);
