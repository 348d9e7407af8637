/*
 * Plays the client's side of the wire for tests: it composes the SOAP envelope and HTTP request as
 * text, carries bytes to loopback over a plain socket or a TLS stream, and walks a parsed reply by
 * child position. A plain exchange opens a connection, sends, then reads until the peer closes or
 * the receive timeout runs out, gathering what arrives in received_. The two TLS functions differ
 * in how they set up the context and share one routine for handshake, write and read. Node
 * pointers point into the parsed document, so the XmlDocument has to outlive them.
 */
#include "WireHelpers.h"

#include <arpa/inet.h>
#include <libxml/parser.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>  // Asio 1.74 uses std::exchange without including it

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "BuildValues.h"
#include "SoapEndpoint.h"

namespace sandbox::testing {

// The parameters go in unescaped, so the caller must have escaped any text inside them. The
// namespace is declared as the default one on the operation element, so child elements without a
// prefix belong to it too.
std::string ClientEnvelope(std::string_view operation, std::string_view parameters) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
             "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
             "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body><") +
         std::string(operation) + " xmlns=\"" + build_values::kServiceNamespace + "\">" + std::string(parameters) + "</" +
         std::string(operation) + "></soap:Body></soap:Envelope>";
}

// Content-Length is the byte count of the body, so a body of 120 bytes gives "Content-Length: 120"
// whatever characters they encode. The namespace is joined to "ISendService/" with no separator
// added.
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

RawConnection::RawConnection(std::uint16_t port, std::chrono::milliseconds quietLimit)
    : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (fd_ < 0) throw std::runtime_error("socket failed");
  timeval wait{};
  // The limit is split into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and
  // 500000 us. A limit of zero would switch the timeout off and let a read block for ever.
  wait.tv_sec = static_cast<time_t>(quietLimit.count() / 1000);
  wait.tv_usec = static_cast<suseconds_t>((quietLimit.count() % 1000) * 1000);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The destructor does not run for an object whose constructor throws, so the descriptor has to
  // be closed here before the throw.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    throw std::runtime_error("connect failed");
  }
}

RawConnection::~RawConnection() { ::close(fd_); }

bool RawConnection::Send(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
    // closed connection into an error return; without it SIGPIPE would end the whole test process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool RawConnection::ReadUntil(std::string_view text) {
  char buffer[8192];
  // The search covers all bytes received so far, so a text split over two reads is still found,
  // and one that an earlier call already brought in returns without reading.
  while (received_.find(text) == std::string::npos) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

RawReply RawConnection::ReadToClose() {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      received_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    // Zero is an orderly close and ECONNRESET an abrupt one. A timeout sets another errno, so
    // closedByServer stays false.
    return {received_, n == 0 || errno == ECONNRESET};
  }
}

bool RawConnection::ClosedByServer() {
  char byte;
  // MSG_PEEK leaves the byte queued for later reads. While unread data is waiting the result is
  // false, even if the server closed after sending it.
  const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

RawReply Exchange(std::uint16_t port, std::string_view bytes, std::chrono::milliseconds quietLimit) {
  RawConnection connection(port, quietLimit);
  // The result of Send is ignored because a server that refuses early may already have written a
  // reply worth reading.
  connection.Send(bytes);
  return connection.ReadToClose();
}

namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;

// Runs one exchange through a client context; false when the handshake failed.
bool RunTlsClient(std::uint16_t port, ssl::context& context, std::string_view bytes, RawReply& reply) {
  asio::io_context io;
  ssl::stream<asio::ip::tcp::socket> stream(io, context);
  // This overload of connect throws on failure, so a false result means the handshake failed and
  // not that the port was closed.
  stream.next_layer().connect({asio::ip::address_v4::loopback(), port});
  boost::system::error_code error;
  stream.handshake(ssl::stream_base::client, error);
  if (error) return false;
  // An error from the write is overwritten by the first read, so a reply sent before the server
  // stopped taking bytes is still collected. The reads have no time limit, so the server has to
  // end the connection.
  asio::write(stream, asio::buffer(bytes.data(), bytes.size()), error);
  char buffer[8192];
  for (;;) {
    const std::size_t n = stream.read_some(asio::buffer(buffer), error);
    reply.bytes.append(buffer, n);
    if (error) break;
  }
  // A server that ends with close_notify reads as eof; one that only closed the socket as truncated.
  reply.closedByServer = error == asio::error::eof || error == ssl::error::stream_truncated;
  return true;
}

}  // namespace

// A failed handshake leaves the reply as constructed, with no bytes and closedByServer false. The
// verify settings must be in place before the stream is made from the context.
RawReply TlsExchange(std::uint16_t port, const std::string& caFile, std::string_view bytes) {
  ssl::context context(ssl::context::tls_client);
  context.load_verify_file(caFile);
  context.set_verify_mode(ssl::verify_peer);
  context.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
  RawReply reply;
  RunTlsClient(port, context, bytes, reply);
  return reply;
}

// The empty request sends no application data, and the answer depends on the handshake alone.
// After a successful one the call still reads until the server ends the connection.
bool HandshakeSucceedsWithTls11(std::uint16_t port) {
  ssl::context context(ssl::context::tls_client);
  SSL_CTX_set_security_level(context.native_handle(), 0);  // let this client offer the old versions at all
  SSL_CTX_set_max_proto_version(context.native_handle(), TLS1_1_VERSION);
  context.set_verify_mode(ssl::verify_none);  // only the protocol version is under test
  RawReply reply;
  return RunTlsClient(port, context, "", reply);
}

// Splits at the first blank line and skips its four characters, so a later blank line stays in the
// body. A reply without a complete head gives an empty string.
std::string BodyOf(const std::string& httpReply) {
  const auto headEnd = httpReply.find("\r\n\r\n");
  return headEnd == std::string::npos ? "" : httpReply.substr(headEnd + 4);
}

// Text that is not well formed gives an empty XmlDocument, which NodeAt and the functions built on
// it accept as a reply without nodes.
XmlDocument ParseXml(const std::string& text) {
  return XmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), "reply.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

namespace {

// Goes through siblings and their descendants in document order. It matches by namespace, so the
// envelope may use any prefix.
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

// Positions count from zero: {0, 1} is the second child of the first child of Body, and an empty
// path is Body itself.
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
  // Looks only at the first child. If that is an element its content is null, so nested markup
  // gives the marker as well, which tells it apart from real text.
  if (node == nullptr || node->children == nullptr || node->children->content == nullptr) return "<no text>";
  return reinterpret_cast<const char*>(node->children->content);
}

// A missing node gives -1 and an existing one without children gives 0, so a test can tell the two
// apart.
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
