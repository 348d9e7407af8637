/*
 * Plays an SMS service over HTTP on loopback that spoils its first few send replies in one chosen
 * way and answers later sends properly. Each connection gets a thread that reads one request,
 * picks the operation from the body's text and writes one reply. Sends that take effect are
 * recorded and charged to the credit even when their reply is spoiled, and the listing and the
 * credit query report from that same state. One mutex guards the batches, the send count, the
 * credit and the lists of connections and threads.
 */
#include "HostileService.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "BuildValues.h"
#include "LoopbackSockets.h"
#include "ScriptedServer.h"
#include "ServiceReplies.h"

namespace hostile {
namespace {

using sms::testing::Element;
using sms::testing::OperationReply;

constexpr std::int32_t kFirstId = 5001;
// The service's clock: Tehran's wall clock, written without a zone.
constexpr std::chrono::minutes kServiceOffset{270};

// The text of the first element of this name in the body; "" when there is none.
std::string TextOf(const std::string& body, const std::string& name) {
  // Matches only a tag without attributes, and returns the text as it stands, with entities
  // undecoded.
  const std::string start = "<" + name + ">";
  const std::size_t at = body.find(start);
  if (at == std::string::npos) return "";
  const std::size_t end = body.find("</" + name + ">", at);
  return end == std::string::npos ? "" : body.substr(at + start.size(), end - at - start.size());
}

// The items of the string array of this name.
std::vector<std::string> ItemsOf(const std::string& body, const std::string& name) {
  std::vector<std::string> items;
  // The tag is left open at its end so that it may carry attributes such as a namespace
  // declaration. A longer name that begins the same way would match too.
  const std::size_t from = body.find("<" + name);
  if (from == std::string::npos) return items;
  const std::size_t to = body.find("</" + name + ">", from);
  if (to == std::string::npos) return items;
  const std::string list = body.substr(from, to - from);
  for (std::size_t at = list.find("<a:string>"); at != std::string::npos; at = list.find("<a:string>", at)) {
    // Steps over the 10 characters of the tag, which also makes the next search start past it.
    at += 10;
    const std::size_t end = list.find("</a:string>", at);
    items.push_back(list.substr(at, end - at));
  }
  return items;
}

std::string HttpDate(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm parts{};
  // The connection threads may format dates at the same moment, so each uses its own buffer and
  // not the shared one of gmtime.
  gmtime_r(&seconds, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

std::string ServiceClockText(std::chrono::system_clock::time_point at) {
  // The offset is added first and the result is then formatted as if it were UTC, which keeps the
  // machine's own time zone out of it: 12:00:00.007 UTC becomes 16:30:00.007.
  const auto local = std::chrono::floor<std::chrono::milliseconds>(at) + kServiceOffset;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(local));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  const auto millis = (local.time_since_epoch() % std::chrono::seconds(1)).count();
  // Adding 1000 and dropping the first digit keeps the leading zeros: 7 gives 1007, then "007".
  return std::string(text) + "." + std::to_string(1000 + millis).substr(1);
}

// A reply with a Date header in the service's clock and nothing kept open after it.
std::string Reply(int status, const std::string& reason, const std::string& contentType, const std::string& body,
                  const std::string& extraHeaders = "") {
  // The length is always that of the body given, so replies that lie about it are altered
  // afterwards. Extra headers must bring their own line ends, since the blank line follows them
  // directly.
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nDate: " +
         HttpDate(std::chrono::system_clock::now()) + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" +
         body;
}

std::string Xml(const std::string& body) { return Reply(200, "OK", "text/xml; charset=utf-8", body); }

std::string EnvelopeOf(const std::string& content) { return sms::testing::SoapEnvelopeOf(content); }

// Code and id are text, so that ids no integer type here could hold can be sent as well.
std::string SendReply(const std::string& code, const std::string& id) {
  return EnvelopeOf(sms::testing::ResponseElement(
      "SendBatchSms", Element("SendBatchSmsResult", code) + Element("batchSmsId", id)));
}

constexpr char kProxyPage[] =
    "<!DOCTYPE html><html><head><title>Gateway</title></head><body>Please try again later</body></html>";

// Gives the complete bytes to send, head included. The good body matters only to the cases that
// spoil a real answer; the others ignore it.
std::string Misbehaved(Misbehaviour misbehaviour, const std::string& goodBody) {
  switch (misbehaviour) {
    case Misbehaviour::Status500: return Reply(500, "Internal Server Error", "text/html", kProxyPage);
    case Misbehaviour::Status502: return Reply(502, "Bad Gateway", "text/html", kProxyPage);
    case Misbehaviour::Status503:
    case Misbehaviour::RefusedBeforeActing: return Reply(503, "Service Unavailable", "text/html", kProxyPage);
    case Misbehaviour::Status504: return Reply(504, "Gateway Timeout", "text/html", kProxyPage);
    case Misbehaviour::SoapFault:
      return Reply(500, "Internal Server Error", "text/xml; charset=utf-8",
                   EnvelopeOf("<s:Fault><faultcode>s:Server</faultcode><faultstring>Try again</faultstring></s:Fault>"));
    case Misbehaviour::ProxyPage: return Reply(200, "OK", "text/html", kProxyPage);
    case Misbehaviour::NotXml: return Reply(200, "OK", "text/plain", "OK");
    case Misbehaviour::WrongShape:
      // Well-formed and with a success code, but without the batchSmsId element that a good send
      // reply has.
      return Xml(EnvelopeOf(sms::testing::ResponseElement("SendBatchSms", Element("SendBatchSmsResult", "0"))));
    case Misbehaviour::LengthOverTheCap: {
      std::string head = Reply(200, "OK", "text/xml; charset=utf-8", "");
      // The reply is built with an empty body so that its 17-character length header can be found
      // and swapped for one of 2^40 bytes; the good body is then added after the blank line.
      head.replace(head.find("Content-Length: 0"), 17, "Content-Length: 1099511627776");
      return head + goodBody;
    }
    case Misbehaviour::HeadOver64KiB:
      return Reply(200, "OK", "text/xml; charset=utf-8", goodBody, "X-Padding: " + std::string(70 * 1024, 'p') + "\r\n");
    case Misbehaviour::StartTagOver64KiB:
      return Xml("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" a=\"" +
                 std::string(300 * 1024, 'a') + "\"/>");
    case Misbehaviour::CutOff: {
      const std::string whole = Xml(goodBody);
      // The head still promises the full length: of a 400-byte body only the first 200 bytes are
      // sent.
      return whole.substr(0, whole.size() - goodBody.size() / 2);
    }
    case Misbehaviour::Gzip:
      // The body stays plain text, so the header is untrue and unpacking it must fail.
      return Reply(200, "OK", "text/xml; charset=utf-8", goodBody, "Content-Encoding: gzip\r\n");
    case Misbehaviour::NoReply: return "";
    // One more than the largest signed 32-bit number, 2147483647.
    case Misbehaviour::IdPast32Bits: return Xml(SendReply("0", "2147483648"));
    // Too large even for an unsigned 64-bit number.
    case Misbehaviour::IdOf20Digits: return Xml(SendReply("0", "98765432109876543210"));
    case Misbehaviour::IdZero: return Xml(SendReply("0", "0"));
    case Misbehaviour::IdNegative: return Xml(SendReply("0", "-7"));
  }
  return "";
}

}  // namespace

HostileService::HostileService(Misbehaviour misbehaviour, int misbehavingSends, double credit)
    : misbehaviour_(misbehaviour), misbehavingSends_(misbehavingSends), credit_(credit) {
  listener_ = test_support::ListenOnLoopback(port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HostileService::~HostileService() {
  ::shutdown(listener_, SHUT_RDWR);
  // Shutting down the listener makes the blocked accept fail, and after this join the lists of
  // connections and threads no longer grow.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int connection : connections_) ::shutdown(connection, SHUT_RDWR);
  }
  // The mutex must be free here: a thread still inside Send or Listing needs it to finish, and
  // joining under the lock would wait for ever.
  for (std::thread& thread : threads_) thread.join();
  for (int connection : connections_) ::close(connection);
  ::close(listener_);
}

std::string HostileService::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + build_values::kServicePath;
}

std::vector<ActedBatch> HostileService::Acted() const {
  std::lock_guard lock(mutex_);
  // A copy made under the lock, so the caller can walk it while further sends arrive.
  return acted_;
}

int HostileService::Sends() const {
  std::lock_guard lock(mutex_);
  return sends_;
}

double HostileService::Credit() const {
  std::lock_guard lock(mutex_);
  return credit_;
}

void HostileService::AcceptLoop() {
  while (true) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    std::lock_guard lock(mutex_);
    connections_.push_back(connection);
    // The thread is stored under the same lock as its connection. The descriptor stays open until
    // the destructor, which has to be able to shut it down.
    threads_.emplace_back([this, connection] { Serve(connection); });
  }
}

void HostileService::Serve(int connection) {
  std::string request;
  char block[16 * 1024];
  std::size_t headEnd = std::string::npos;
  std::size_t length = 0;
  while (true) {
    if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
      // From here on headEnd is the offset of the body's first byte.
      headEnd += 4;
      std::string head = request.substr(0, headEnd);
      // Header names may come in any case, so a lower-case copy of the head is searched; the
      // request itself is unchanged.
      std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
      const std::size_t at = head.find("content-length:");
      if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
    }
    if (headEnd != std::string::npos && request.size() >= headEnd + length) break;
    const ssize_t got = ::recv(connection, block, sizeof block, 0);
    // A client that leaves before its request is complete gets no answer, and nothing is recorded
    // for it.
    if (got <= 0) return;
    request.append(block, static_cast<std::size_t>(got));
  }
  bool hold = false;
  const std::string answer = Answer(request.substr(headEnd, length), hold);
  if (hold) {
    while (::recv(connection, block, sizeof block, 0) > 0) {}  // until the client gives up
    return;
  }
  for (std::size_t sent = 0; sent < answer.size();) {
    const ssize_t wrote = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
  ::shutdown(connection, SHUT_WR);
  // The write side is already shut, which tells the client that no more bytes come, and so ends a
  // reply shorter than its stated length. The thread then discards input until the client closes
  // too.
  while (::recv(connection, block, sizeof block, 0) > 0) {}
}

std::string HostileService::Answer(const std::string& body, bool& hold) {
  // The space after the name means the element must carry an attribute. Send and Listing lock the
  // mutex themselves, so it must not be held when they are called.
  if (body.find("<SendBatchSms ") != std::string::npos) return Send(body, hold);
  if (body.find("<GetMessages ") != std::string::npos) return Xml(Listing(body));
  if (body.find("<GetCredit ") != std::string::npos) {
    std::lock_guard lock(mutex_);
    // The fraction is cut off, not rounded: 12.9 is reported as 12.
    std::string credit = std::to_string(static_cast<long long>(credit_));
    return Xml(EnvelopeOf(sms::testing::ResponseElement("GetCredit", Element("GetCreditResult", credit))));
  }
  return Reply(500, "Internal Server Error", "text/xml; charset=utf-8",
               EnvelopeOf("<s:Fault><faultcode>s:Client</faultcode><faultstring>Not served here</faultstring></s:Fault>"));
}

std::string HostileService::Send(const std::string& body, bool& hold) {
  std::lock_guard lock(mutex_);
  // Every send counts, good or bad. With two misbehaving sends, the counts 0 and 1 misbehave and
  // the third send is answered properly.
  const bool misbehaves = sends_++ < misbehavingSends_;
  // Nothing is recorded or charged on this path, so a repeat of the send cannot make a second
  // batch.
  if (misbehaves && !ActsFirst(misbehaviour_)) return Misbehaved(misbehaviour_, "");
  // The id follows from the number of recorded batches, so a send that did not act uses none up:
  // the first batch is 5001, the next 5002.
  ActedBatch batch{kFirstId + static_cast<std::int32_t>(acted_.size()), TextOf(body, "fromNumber"),
                   ItemsOf(body, "toNumbers"), TextOf(body, "messageContent"), std::chrono::system_clock::now()};
  credit_ -= static_cast<double>(batch.receivers.size());
  acted_.push_back(batch);
  const std::string good = SendReply("0", std::to_string(batch.id));
  if (!misbehaves) return Xml(good);
  // Tells Serve to keep the connection open in silence; the batch is already recorded by then.
  hold = misbehaviour_ == Misbehaviour::NoReply;
  return Misbehaved(misbehaviour_, good);
}

// The sent list of the sender lines asked for, newest first, one record per batch with its
// receivers joined by commas.
std::string HostileService::Listing(const std::string& body) const {
  const std::vector<std::string> senders = ItemsOf(body, "fromNumbers");
  // The leading zero keeps a missing or empty element from throwing: it reads as 0, which becomes
  // index 1 here and an empty page for the count.
  const long index = std::max(1L, std::stol("0" + TextOf(body, "index")));
  const long count = std::stol("0" + TextOf(body, "count"));
  std::vector<sms::testing::MessageMembers> page;
  std::lock_guard lock(mutex_);
  long position = 0;
  // Any other message type gets a well-formed reply with no records.
  if (TextOf(body, "messageType") == "2") {
    for (auto batch = acted_.rbegin(); batch != acted_.rend(); ++batch) {
      if (!senders.empty() && std::find(senders.begin(), senders.end(), batch->sender) == senders.end()) continue;
      // The index is the place of a record, counted from 1 among those of the wanted senders, not
      // a page number: index 3 with count 2 gives the third and fourth newest.
      if (++position < index) continue;
      if (static_cast<long>(page.size()) >= count) break;
      sms::testing::MessageMembers record;
      record.ActionDateTime = ServiceClockText(batch->at);
      record.Content = batch->text;
      record.Count = std::to_string(batch->receivers.size());
      record.MessageId = std::to_string(batch->id);
      std::string receivers;
      for (const std::string& receiver : batch->receivers) receivers += (receivers.empty() ? "" : ",") + receiver;
      record.Receiver = receivers;
      record.Sender = batch->sender;
      record.Title = "line";
      page.push_back(record);
    }
  }
  std::string records;
  for (const auto& record : page) records += sms::testing::MessageInfoElement(record);
  return EnvelopeOf(sms::testing::ResponseElement(
      "GetMessages", "<GetMessagesResult xmlns:a=\"http://schemas.datacontract.org/2004/07/SendService\" "
                     "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                         records + "</GetMessagesResult>"));
}

}  // namespace hostile
