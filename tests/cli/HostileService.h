// A stand-in for the SMS service on 127.0.0.1 that misbehaves the way broken servers and
// proxies do: it acts on a batch (charges it, lists it as sent) and then answers with what is
// not the service's reply, or refuses a batch without acting on it. It keeps a log of every
// batch it acted on, and answers GetCredit and GetMessages (the sent list) from that log, with
// a Date header on every reply in its clock, so that its list is evidence of what it did.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

// How a misbehaving send is answered.
enum class Misbehaviour {
  Status500,
  Status502,
  Status503,
  Status504,
  SoapFault,         // 500 with a SOAP fault
  ProxyPage,         // 200 with an HTML page
  NotXml,            // 200 with plain text
  WrongShape,        // XML, but not shaped as the service's reply
  LengthOverTheCap,  // a Content-Length of 1 TiB
  HeadOver64KiB,
  StartTagOver64KiB,
  CutOff,            // the head and half the body, then closed
  Gzip,              // an encoding the request did not ask for
  NoReply,           // holds the connection without a word
  IdPast32Bits,      // accepted under 2147483648
  IdOf20Digits,
  IdZero,
  IdNegative,
  RefusedBeforeActing,  // 503 without acting: the one case here that sends nothing
};

// Whether the service acts on a misbehaving send before it answers.
inline bool ActsFirst(Misbehaviour misbehaviour) { return misbehaviour != Misbehaviour::RefusedBeforeActing; }

// One batch the service acted on.
struct ActedBatch {
  std::int32_t id;
  std::string sender;
  std::vector<std::string> receivers;
  std::string text;
  std::chrono::system_clock::time_point at;
};

class HostileService {
 public:
  // The first `misbehavingSends` sends are answered so; the ones after them as the service does.
  HostileService(Misbehaviour misbehaviour, int misbehavingSends, double credit);
  ~HostileService();
  HostileService(const HostileService&) = delete;
  HostileService& operator=(const HostileService&) = delete;

  std::string Url() const;
  std::vector<ActedBatch> Acted() const;
  int Sends() const;  // every SendBatchSms request read in full
  double Credit() const;

 private:
  void AcceptLoop();
  void Serve(int connection);
  // The bytes to write, or none for a reply held back; acts on a send first where it should.
  std::string Answer(const std::string& body, bool& hold);
  std::string Send(const std::string& body, bool& hold);
  std::string Listing(const std::string& body) const;

  const Misbehaviour misbehaviour_;
  const int misbehavingSends_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  mutable std::mutex mutex_;
  std::vector<ActedBatch> acted_;
  int sends_ = 0;
  double credit_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace hostile
