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

// Connects to 127.0.0.1:port, sends the bytes and reads until the server closes the
// connection or nothing has come for the given time.
RawReply Exchange(std::uint16_t port, std::string_view bytes,
                  std::chrono::milliseconds quietLimit = std::chrono::seconds(10));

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
