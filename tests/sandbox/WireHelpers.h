// What the wire tests need on the client's side: its envelopes and HTTP requests, a raw
// loopback connection, and reading replies by child position.
#pragma once

#include <libxml/tree.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox::testing {

// The envelope exactly as the desktop client writes it, around the operation's parameters.
std::string ClientEnvelope(std::string_view operation, std::string_view parameters);

// The client's request head and body for one operation.
std::string ClientRequest(std::uint16_t port, std::string_view operation, std::string_view body);

struct RawReply {
  std::string bytes;
  bool closedByServer = false;  // false when the wait ran out first
};

// A blocking connection to 127.0.0.1:port whose every read gives up after quietLimit without a byte.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port, std::chrono::milliseconds quietLimit = std::chrono::seconds(10));
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the server has stopped taking bytes (it may refuse and close before the end).
  bool Send(std::string_view bytes);
  // Reads until what has come so far contains text; false when the server closed or went quiet first.
  bool ReadUntil(std::string_view text);
  // Reads until the server closes or goes quiet; the reply holds everything received on the connection.
  RawReply ReadToClose();
  // Whether the server has closed its side, without waiting.
  bool ClosedByServer();

 private:
  int fd_;
  std::string received_;
};

// Connects to 127.0.0.1:port, sends the bytes and reads until the server closes the
// connection or nothing has come for the given time.
RawReply Exchange(std::uint16_t port, std::string_view bytes,
                  std::chrono::milliseconds quietLimit = std::chrono::seconds(10));

// The same over TLS, trusting only the certificates in caFile and checking that the server's
// certificate is for 127.0.0.1. closedByServer is false also when the handshake failed.
RawReply TlsExchange(std::uint16_t port, const std::string& caFile, std::string_view bytes);

// Whether a TLS handshake with the server succeeds when the client offers only TLS 1.1 and older.
bool HandshakeSucceedsWithTls11(std::uint16_t port);

std::string BodyOf(const std::string& httpReply);

struct DocFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, DocFree>;

// Whitespace-only text stays a node, so a reply that carried any would shift positions.
XmlDocument ParseXml(const std::string& text);

// The node at a child path below the s:Body element, counting every child node; nullptr
// when a position does not exist.
const xmlNode* NodeAt(const xmlDoc* reply, const std::vector<int>& path);
std::string TextAt(const xmlDoc* reply, const std::vector<int>& path);
int CountAt(const xmlDoc* reply, const std::vector<int>& path);
std::string NamespaceOf(const xmlNode* node);
std::string LocalName(const xmlNode* node);

}  // namespace sandbox::testing
