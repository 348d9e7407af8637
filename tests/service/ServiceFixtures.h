// What the service tests share: the expected request envelope, a context that records its
// failure notices, and scoped changes of the environment.
#pragma once

#include <chrono>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedServer.h"
#include "ServiceReplies.h"
#include "SoapEnvelope.h"
#include "uSmsUtils.h"

namespace sms::testing {

// The messages of the argument errors.
inline constexpr char kUserNameError[] = "وب سرويس -> نام کاربري خالي است";
inline constexpr char kPasswordError[] = "وب سرويس -> کلمه عبور خالي است";
inline constexpr char kMessageTextError[] = "وب سرويس -> متن پيامک خالي است";
inline constexpr char kRecipientsError[] = "وب سرويس -> گيرنده اي وجود ندارد";

// GetCredit of user u1 with password p1: the request the exchange tests post.
inline const SoapRequest kCreditRequest{"GetCredit",
                                        {TextParameter("userName", "u1"), TextParameter("password", "p1")}};

// The request envelope the client writes for an operation, around its parameter elements,
// in the build's service namespace.
std::string RequestEnvelope(const std::string& operation, const std::string& parameterElements);

// A context for one scripted server whose failure notice keeps every message and detail
// it is told.
class RecordingContext {
 public:
  explicit RecordingContext(const ScriptedServer& server,
                            std::chrono::milliseconds replyTimeout = std::chrono::seconds(5));
  RecordingContext(const RecordingContext&) = delete;
  RecordingContext& operator=(const RecordingContext&) = delete;

  const ServiceContext& Context() const { return context_; }
  const std::vector<std::string>& Notices() const { return notices_; }
  const std::vector<std::string>& Details() const { return details_; }

 private:
  std::vector<std::string> notices_;
  std::vector<std::string> details_;
  ServiceContext context_;
};

// The notices of a failed exchange: exactly one, with the failure text.
std::vector<std::string> OneFailureNotice();

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Pins the machine's time zone (a TZ string such as "UTC0" or "<+0430>-4:30").
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnvironmentVariable> tz_;
};

// A local date-time from its calendar parts, for expected values.
LocalDateTime LocalTime(int year, unsigned month, unsigned day, int hour, int minute, int second,
                        int millisecond = 0);

// "2016-05-30 07:04:22.000", or "refused" for an empty optional: readable in a failure.
std::string Show(const std::optional<LocalDateTime>& time);

}  // namespace sms::testing

namespace sms {
// How GoogleTest prints a record when an expectation on it fails.
void PrintTo(const TMessageInfoRec& record, std::ostream* out);
}  // namespace sms
