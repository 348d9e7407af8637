// The client's five operations given the fuzz bytes as the body of their service reply by
// a real loopback server. The input's first byte picks the operation ('0' to '4': credit,
// inbox, send, delivery, listing); the rest is the reply body. Whatever the bytes, the
// failure rule holds: at most one failure notice, the operation's failure value when one
// came, and the delivery lists untouched unless the service's code was 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "LoopbackServer.h"
#include "ScriptedServer.h"
#include "uSmsUtils.h"

namespace {

using fuzzing::Require;

// A context whose failure notice counts the reports and checks each one's form.
class CountingContext {
 public:
  explicit CountingContext(const sms::testing::ScriptedServer& server)
      : context_{sms::testing::SettingsFor(server), [this](const sms::ExchangeFailureReport& report) {
                   Require(report.message == sms::kExchangeFailureMessage, "the notice carries the fixed text");
                   Require(fuzzing::IsOneLine(report.detail), "the notice's detail is one line: " + report.detail);
                   ++notices_;
                 }} {}

  const sms::ServiceContext& Context() const { return context_; }

  // The notices told since the last call.
  int TakeNotices() { return std::exchange(notices_, 0); }

 private:
  int notices_ = 0;
  sms::ServiceContext context_;
};

void CheckAtMostOne(int notices, const char* operation) {
  Require(notices <= 1, std::string(operation) + " tells at most one failure notice");
}

void Credit(CountingContext& counting) {
  const double credit = sms::TSendSmsWS::GetCredit("u1", "p1", counting.Context());
  const int notices = counting.TakeNotices();
  CheckAtMostOne(notices, "GetCredit");
  if (notices == 1) Require(credit == 0.0, "a failed GetCredit returns 0");
}

void Inbox(CountingContext& counting) {
  const std::int32_t inbox = sms::TSendSmsWS::GetInboxCount("u1", "p1", true, counting.Context());
  const int notices = counting.TakeNotices();
  CheckAtMostOne(notices, "GetInboxCount");
  if (notices == 1) Require(inbox == -1, "a failed GetInboxCount returns -1");
}

void Send(CountingContext& counting) {
  std::int32_t batchId = 424242;
  const std::int32_t sent = sms::TSendSmsWS::SendBatchSms("u1", "p1", {"09120000001", "09350000002"}, "30001",
                                                          "hello", false, batchId, counting.Context());
  const int notices = counting.TakeNotices();
  CheckAtMostOne(notices, "SendBatchSms");
  if (notices == 1) Require(sent == -1, "a failed SendBatchSms returns -1");
}

void Delivery(CountingContext& counting) {
  const sms::ArrayOfString numbersBefore{"kept-1", "kept-2"};
  const sms::ArrayOfInteger statesBefore{7, 8, 9};
  sms::ArrayOfString numbers = numbersBefore;
  sms::ArrayOfInteger states = statesBefore;
  const std::int32_t delivery =
      sms::TSendSmsWS::GetBatchDelivery("u1", "p1", 77, numbers, states, 1, 10, counting.Context());
  const int notices = counting.TakeNotices();
  CheckAtMostOne(notices, "GetBatchDelivery");
  if (notices == 1) Require(delivery == -1 || delivery == 0, "a failed GetBatchDelivery returns -1, or 0 once read");
  const bool untouched = numbers == numbersBefore && states == statesBefore;
  if (delivery != 0) {
    Require(untouched, "GetBatchDelivery leaves the lists untouched unless the code is 0");
  } else if (notices == 0) {
    Require(numbers.size() == states.size(), "GetBatchDelivery pairs the lists by position");
  } else {
    // Failing while counting the numbers leaves the lists as they were; later, both are resized.
    Require(untouched || numbers.size() == states.size(), "a failed listing leaves paired or untouched lists");
  }
}

void Listing(CountingContext& counting) {
  sms::ArrayOfMessageInfoRec messages(1);
  messages[0].Content = "kept";
  sms::TSendSmsWS::GetMessages("u1", "p1", 1, {"30001"}, 1, 10, messages, counting.Context());
  CheckAtMostOne(counting.TakeNotices(), "GetMessages");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  sms::testing::ScriptedServer& server = fuzzing::LoopbackServer();
  server.Restart({{sms::testing::HttpReply(200, body)}});
  CountingContext counting(server);
  using Operation = void (*)(CountingContext&);
  constexpr Operation kOperations[] = {Credit, Inbox, Send, Delivery, Listing};
  kOperations[data[0] % 5](counting);
  return 0;
}
