// A loopback HTTP server for tests: it records every request's raw bytes and plays
// canned reply bytes from a script, one step per request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BuildValues.h"
#include "uSmsUtils.h"

namespace sms::testing {

// One scripted answer. The bytes go out exactly as written, so a step can hold a
// close-delimited reply, a chunked one or an interim "100 Continue" before the real one.
struct ScriptStep {
  std::string bytes;
  bool answer = true;      // false: read the request and never write (timeout tests)
  bool closeAfter = true;  // false: keep the connection and read a further request on it
};

// The server's certificate and key (PEM) when it speaks TLS.
struct ServerTls {
  std::filesystem::path certificate;
  std::filesystem::path key;
  // When set: the server speaks at most TLS 1.2, with only these suites (OpenSSL's names).
  std::string tls12CipherSuites = {};
};

// A server on 127.0.0.1 at an ephemeral port, running on its own thread. Each accepted
// connection reads one whole request (head, then a Content-Length body), records it and
// plays the next step of the script; the last step repeats. With ServerTls each connection
// first completes a TLS handshake; one whose handshake fails is counted but records nothing.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<ScriptStep> script, std::optional<ServerTls> tls = {});
  explicit ScriptedServer(std::vector<std::string> replies);  // each answered, then closed
  ~ScriptedServer();                                           // closes every socket, joins

  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t Port() const;
  // http://127.0.0.1:PORT/... (https:// with TLS), by default at the build's endpoint path.
  std::string Url(const std::string& path = build_values::kServicePath) const;

  // Starts over with a new script on the same listening socket: the requests and
  // connections recorded so far are forgotten, and a connection still being answered
  // finishes the step it had. A long run of short exchanges (a fuzz run) keeps one port.
  void Restart(std::vector<ScriptStep> script);

  std::vector<std::string> Requests() const;  // raw bytes per request, in arrival order
  std::string LastRequestBody() const;        // "" when no request has arrived
  std::size_t ConnectionCount() const;        // connections accepted so far

  // Waits until at least count requests have been recorded; false when time ran out.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Waits until at least count connections have been accepted; false when time ran out.
  bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Engine;  // the Asio side, kept out of this header

  std::size_t RecordAndCount(std::string request);  // the request's number, from 0
  void CountConnection();
  std::shared_ptr<const ScriptStep> StepFor(std::size_t requestNumber) const;
  void SetScript(std::vector<ScriptStep> script);  // with mutex_ held, or before the thread runs

  // Shared with the connections answering from it, so that a long reply is never copied per
  // request and a restart leaves a reply being written whole.
  std::vector<std::shared_ptr<const ScriptStep>> script_;  // guarded by mutex_
  const bool secure_;
  mutable std::mutex mutex_;
  mutable std::condition_variable requestArrived_;  // also a connection accepted
  std::vector<std::string> requests_;
  std::size_t connections_ = 0;
  std::unique_ptr<Engine> engine_;
  std::thread thread_;
};

// An HTTP/1.1 reply framed by Content-Length.
std::string HttpReply(int status, const std::string& body,
                      const std::string& contentType = "text/xml; charset=utf-8");

// 200 with <s:Envelope xmlns:s="..."><s:Body>bodyContent</s:Body></s:Envelope>.
std::string SoapReply(const std::string& bodyContent);

// The envelope alone, for tests that frame it themselves.
std::string SoapEnvelopeOf(const std::string& bodyContent);

// The default namespaces of the service, the server's URL and short time limits.
sms::ServiceSettings SettingsFor(const ScriptedServer& server,
                                 std::chrono::milliseconds replyTimeout = std::chrono::seconds(5));

// The part of a raw request after the blank line that ends its head.
std::string BodyOf(const std::string& rawRequest);

}  // namespace sms::testing
