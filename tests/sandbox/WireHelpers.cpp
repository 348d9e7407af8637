#include "WireHelpers.h"

#include <arpa/inet.h>
#include <libxml/parser.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

#include "BuildValues.h"
#include "SoapEndpoint.h"

namespace sandbox::testing {

std::string ClientEnvelope(std::string_view operation, std::string_view parameters) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
             "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
             "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body><") +
         std::string(operation) + " xmlns=\"" + build_values::kServiceNamespace + "\">" + std::string(parameters) + "</" +
         std::string(operation) + "></soap:Body></soap:Envelope>";
}

std::string ClientRequest(std::uint16_t port, std::string_view operation, std::string_view body) {
  return "POST " + std::string(kEndpointPath) + " HTTP/1.0\r\n"
         "Connection: keep-alive\r\n"
         "Content-Type: text/xml;charset=UTF-8\r\n"
         "Content-Length: " +
         std::to_string(body.size()) +
         "\r\n"
         "SOAPAction: \"" + build_values::kServiceNamespace + "ISendService/" +
         std::string(operation) +
         "\"\r\n"
         "Host: 127.0.0.1:" +
         std::to_string(port) +
         "\r\n"
         "Accept: text/html, */*\r\n"
         "User-Agent: smsdesk-tests\r\n\r\n" +
         std::string(body);
}

RawReply Exchange(std::uint16_t port, std::string_view bytes, std::chrono::milliseconds quietLimit) {
  const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socketFd < 0) throw std::runtime_error("socket failed");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{socketFd};

  timeval wait{};
  wait.tv_sec = static_cast<time_t>(quietLimit.count() / 1000);
  wait.tv_usec = static_cast<suseconds_t>((quietLimit.count() % 1000) * 1000);
  ::setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("connect failed");
  }

  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(socketFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may refuse and close before taking everything
    sent += static_cast<std::size_t>(n);
  }

  RawReply reply;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::recv(socketFd, buffer, sizeof buffer, 0);
    if (n > 0) {
      reply.bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    reply.closedByServer = n == 0 || errno == ECONNRESET;
    return reply;
  }
}

std::string BodyOf(const std::string& httpReply) {
  const auto headEnd = httpReply.find("\r\n\r\n");
  return headEnd == std::string::npos ? "" : httpReply.substr(headEnd + 4);
}

XmlDocument ParseXml(const std::string& text) {
  return XmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), "reply.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

namespace {

const xmlNode* FindBody(const xmlNode* node) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && LocalName(node) == "Body" &&
        NamespaceOf(node) == "http://schemas.xmlsoap.org/soap/envelope/") {
      return node;
    }
    if (const xmlNode* inside = FindBody(node->children)) return inside;
  }
  return nullptr;
}

}  // namespace

const xmlNode* NodeAt(const xmlDoc* reply, const std::vector<int>& path) {
  const xmlNode* node = reply == nullptr ? nullptr : FindBody(reply->children);
  for (int position : path) {
    if (node == nullptr) return nullptr;
    node = node->children;
    for (int i = 0; i < position && node != nullptr; ++i) node = node->next;
  }
  return node;
}

std::string TextAt(const xmlDoc* reply, const std::vector<int>& path) {
  const xmlNode* node = NodeAt(reply, path);
  if (node == nullptr || node->children == nullptr || node->children->content == nullptr) return "<no text>";
  return reinterpret_cast<const char*>(node->children->content);
}

int CountAt(const xmlDoc* reply, const std::vector<int>& path) {
  const xmlNode* node = NodeAt(reply, path);
  if (node == nullptr) return -1;
  int count = 0;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) ++count;
  return count;
}

std::string NamespaceOf(const xmlNode* node) {
  return node != nullptr && node->ns != nullptr ? reinterpret_cast<const char*>(node->ns->href) : "";
}

std::string LocalName(const xmlNode* node) {
  return node != nullptr ? reinterpret_cast<const char*>(node->name) : "";
}

}  // namespace sandbox::testing
