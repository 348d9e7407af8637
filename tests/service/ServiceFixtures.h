// What the service tests share: reply fixtures shaped as the service writes them, a
// context that records its failure notices, and scoped changes of the environment.
#pragma once

#include <chrono>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedServer.h"
#include "uSmsUtils.h"

namespace sms::testing {

// The messages of the argument errors.
inline constexpr char kUserNameError[] = "وب سرويس -> نام کاربري خالي است";
inline constexpr char kPasswordError[] = "وب سرويس -> کلمه عبور خالي است";
inline constexpr char kMessageTextError[] = "وب سرويس -> متن پيامک خالي است";
inline constexpr char kRecipientsError[] = "وب سرويس -> گيرنده اي وجود ندارد";

// The request envelope the client writes for an operation, around its parameter elements.
std::string RequestEnvelope(const std::string& operation, const std::string& parameterElements);

// A context for one scripted server whose failure notice keeps every message it is told.
class RecordingContext {
 public:
  explicit RecordingContext(const ScriptedServer& server,
                            std::chrono::milliseconds replyTimeout = std::chrono::seconds(5));
  RecordingContext(const RecordingContext&) = delete;
  RecordingContext& operator=(const RecordingContext&) = delete;

  const ServiceContext& Context() const { return context_; }
  const std::vector<std::string>& Notices() const { return notices_; }

 private:
  std::vector<std::string> notices_;
  ServiceContext context_;
};

// The notices of a failed exchange: exactly one, with the failure text.
std::vector<std::string> OneFailureNotice();

// <{operation}Response xmlns="http://tempuri.org/">children</{operation}Response>
std::string ResponseElement(const std::string& operation, const std::string& children);

// <name>content</name>; the content is written as given (it may hold markup).
std::string Element(const std::string& name, const std::string& content);

// A serialized array: <name xmlns:a=... xmlns:i=...><a:{itemName}>item</a:...>...</name>.
std::string ArrayElement(const std::string& name, const std::string& itemName,
                         const std::vector<std::string>& items);

// The reply of an operation whose response element holds the given children.
std::string OperationReply(const std::string& operation, const std::vector<std::string>& children);

// The members of one MessageInfo record as the service writes them, in the alphabetical
// order that fixes their positions. An empty text gives an element without a child.
struct MessageMembers {
  std::string ActionDateTime = "2016-05-30T11:34:22.123";
  std::string Content = "سلام";
  std::string Count = "1";
  std::optional<std::string> Description;  // nullopt: written as i:nil="true"
  std::string Flash = "false";
  std::string IsRead = "true";
  std::string Lang = "FA";
  std::string MessageId = "1001";
  std::string MessageType = "Out";
  std::string MoneyIsRefunded = "false";
  std::string NotSent = "0";
  std::string Pages = "1";
  std::string Receiver = "09120000001";
  std::string Sender = "30001";
  std::string Sent = "1";
  std::string Status = "Pending";
  std::string Tariff = "12.5";
  std::string Title = "پیامک";
  std::string UserId = "7";
};

std::string MessageInfoElement(const MessageMembers& members);

// A whole GetMessages reply carrying these records in order.
std::string GetMessagesReply(const std::vector<MessageMembers>& messages);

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
