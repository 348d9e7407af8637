/*
 * Turns the date text of an HTTP header into a time point in UTC seconds, or nothing when the text
 * fits none of three layouts. ParseHttpDate tries each layout with a fresh Cursor, which consumes
 * the text from the front and stops at the first mismatch. Only when the whole text has matched do
 * the numbers go to Moment, which checks their ranges and builds the result.
 */
#include <smsdesk/ReplyDate.h>

#include <array>
#include <charconv>

namespace sms {
namespace {

constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};

// Reads the text from the front, one piece at a time; every step says whether it matched.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool Literal(std::string_view expected) {
    // A text shorter than the expected piece gives a shorter substr and fails here. Nothing is
    // consumed on a mismatch, so OneOf can try the next name.
    if (text_.substr(0, expected.size()) != expected) return false;
    text_.remove_prefix(expected.size());
    return true;
  }

  template <std::size_t N>
  bool OneOf(const std::array<std::string_view, N>& names, int* index = nullptr) {
    for (std::size_t i = 0; i < N; ++i) {
      if (Literal(names[i])) {
        if (index != nullptr) *index = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }

  bool Digits(std::size_t count, int& value) {
    if (text_.size() < count) return false;
    const char* first = text_.data();
    // The number must fill all its places: "7 " read with a count of two ends after one character
    // and fails.
    const auto [end, error] = std::from_chars(first, first + count, value);
    if (error != std::errc{} || end != first + count) return false;
    text_.remove_prefix(count);
    return true;
  }

  // asctime writes a day below 10 after a space.
  bool SpacedDay(int& value) {
    if (Literal(" ")) return Digits(1, value);
    return Digits(2, value);
  }

  bool Clock(int& hour, int& minute, int& second) {
    return Digits(2, hour) && Literal(":") && Digits(2, minute) && Literal(":") && Digits(2, second);
  }

  bool AtEnd() const { return text_.empty(); }

 private:
  std::string_view text_;
};

std::optional<std::chrono::sys_seconds> Moment(int year, int month, int day, int hour, int minute,
                                               int second) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // 60: a leap second, which the header may carry and a time point cannot.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // sys_days needs the valid date checked above; 23:59:60 becomes 23:59:59.
  return sys_days(date) + hours(hour) + minutes(minute) + seconds(std::min(second, 59));
}

}  // namespace

std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text) {
  // Shared by the three attempts: what a failed one left here is overwritten, since each layout
  // reads all six before Moment is called.
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  {
    // The weekday must be a known name but is not compared with the date.
    Cursor imf(text);
    if (imf.OneOf(kDays) && imf.Literal(", ") && imf.Digits(2, day) && imf.Literal(" ") &&
        imf.OneOf(kMonths, &month) && imf.Literal(" ") && imf.Digits(4, year) && imf.Literal(" ") &&
        imf.Clock(hour, minute, second) && imf.Literal(" GMT") && imf.AtEnd()) {
      return Moment(year, month + 1, day, hour, minute, second);
    }
  }
  {
    // Starts again from the whole text: on "Sunday, ..." the first cursor had already consumed
    // "Sun".
    Cursor rfc850(text);
    if (rfc850.OneOf(kLongDays) && rfc850.Literal(", ") && rfc850.Digits(2, day) && rfc850.Literal("-") &&
        rfc850.OneOf(kMonths, &month) && rfc850.Literal("-") && rfc850.Digits(2, year) &&
        rfc850.Literal(" ") && rfc850.Clock(hour, minute, second) && rfc850.Literal(" GMT") &&
        rfc850.AtEnd()) {
      // Two digits of year: the century that puts it nearest, as RFC 9110 asks, is this one
      // for any date a reply of today carries.
      return Moment(2000 + year, month + 1, day, hour, minute, second);
    }
  }
  // The separating space comes before SpacedDay, so day 6 stands after two spaces and day 16 after
  // one.
  Cursor asctime(text);
  if (asctime.OneOf(kDays) && asctime.Literal(" ") && asctime.OneOf(kMonths, &month) &&
      asctime.Literal(" ") && asctime.SpacedDay(day) && asctime.Literal(" ") &&
      asctime.Clock(hour, minute, second) && asctime.Literal(" ") && asctime.Digits(4, year) &&
      asctime.AtEnd()) {
    return Moment(year, month + 1, day, hour, minute, second);
  }
  return std::nullopt;
}

}  // namespace sms
