/*
 * Builds the expected values and the controlled surroundings that the service tests compare
 * against and run in. Envelopes and dates are made from plain parts, and failure reports are
 * gathered in vectors through a callback held by the service context. The environment helpers save
 * the old state in their constructor and put it back in their destructor, so nested scopes must
 * end in reverse order. A time zone change is always a change of TZ followed by tzset.
 */
#include "ServiceFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sms::testing {

// The parameter elements are inserted as they are, so the caller must pass them already escaped.
std::string RequestEnvelope(const std::string& operation, const std::string& parameterElements) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
         R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
         R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema")"
         R"( xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/">)"
         "<soap:Body><" + operation + " xmlns=\"" + build_values::kServiceNamespace + "\">" +
         parameterElements + "</" + operation + "></soap:Body></soap:Envelope>";
}

// The callback holds this object's address, which is why the class cannot be copied: a copy's
// context would still write to the first object's vectors. The object must outlive every use of
// its context.
RecordingContext::RecordingContext(const ScriptedServer& server,
                                   std::chrono::milliseconds replyTimeout)
    : context_{SettingsFor(server, replyTimeout),
               [this](const ExchangeFailureReport& report) {
                 notices_.push_back(report.message);
                 details_.push_back(report.detail);
               }} {}

std::vector<std::string> OneFailureNotice() { return {kExchangeFailureMessage}; }

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
  // A null result means the variable was not set, which leaves previous_ empty; a variable set to
  // an empty text is kept as such. The value is copied because setenv may invalidate the pointer.
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedTimeZone::ScopedTimeZone(const std::string& tz) {
  // TZ must hold the new value before tzset reads it.
  tz_.emplace("TZ", tz);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  tz_.reset();  // TZ is back as it was before the zone is read again
  ::tzset();
}

LocalDateTime LocalTime(int year, unsigned month, unsigned day, int hour, int minute, int second,
                        int millisecond) {
  using namespace std::chrono;
  return local_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
         seconds{second} + milliseconds{millisecond};
}

std::string Show(const std::optional<LocalDateTime>& time) {
  if (!time) return "refused";
  using namespace std::chrono;
  // floor rounds down even before 1970, where truncation toward zero would pick the following day
  // and make the time of day negative.
  const local_days day = floor<days>(*time);
  const year_month_day date{day};
  const hh_mm_ss clock{*time - day};
  // A four-digit year needs 23 characters and the closing null; snprintf would cut a longer text
  // rather than overrun the array.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld.%03ld", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                long(clock.minutes().count()), long(clock.seconds().count()),
                long(clock.subseconds().count()));
  return text;
}

}  // namespace sms::testing

namespace sms {

void PrintTo(const TMessageInfoRec& r, std::ostream* out) {
  *out << "{MessageId=" << r.MessageId << " UserId=" << r.UserId << " Tariff=" << r.Tariff
       << " Content=" << r.Content << " ActionDateTime=" << testing::Show(r.ActionDateTime)
       << " MessageType=" << r.MessageType << " Sender=" << r.Sender << " Receiver=" << r.Receiver
       << " Flash=" << r.Flash << " Pages=" << r.Pages << " Lang=" << r.Lang
       << " Status=" << r.Status << " Title=" << r.Title << " Count=" << r.Count
       << " Sent=" << r.Sent << " Description=" << r.Description << " NotSent=" << r.NotSent
       << " MoneyIsRefunded=" << r.MoneyIsRefunded << " IsRead=" << r.IsRead << "}";
}

}  // namespace sms
