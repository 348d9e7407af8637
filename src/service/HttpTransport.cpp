#include "HttpTransport.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <charconv>
#include <optional>
#include <sstream>

#include <smsdesk/SecretText.h>

#include "BuildSettings.h"
#include "ConnectionPool.h"
#include "ExchangeFailure.h"
#include "FailureText.h"
#include "StopSignal.h"
#include "TcpConnection.h"
#include "TlsSession.h"

namespace sms {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

// Replies are read in blocks up to this large: a few system calls even for a reply of megabytes.
constexpr std::size_t kReadBlockBytes = 64 * 1024;
// The first read, for the head: a small reply comes whole in it, and a short one does not
// pay for the large block.
constexpr std::size_t kHeadReadBytes = 1024;

// A streamed body shorter than the large block is read in blocks of this size.
constexpr std::size_t kShortBodyBlockBytes = 2 * 1024;

// Goes with the requestSentWithoutReply flag, so the text and the flag tell the same story.
constexpr char kSentInFull[] = "; the request was sent in full";

// A body handed to a sink as it is read rather than kept.
struct SinkBody {
  using value_type = ReplyBodySink*;

  class reader {
   public:
    // Made with the parser, before the sink is set.
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& sink) : sink_(sink) {}

    void init(const boost::optional<std::uint64_t>& length, error_code& error) {
      sink_->Begin(length ? std::optional<std::uint64_t>(*length) : std::nullopt);
      error = {};
    }

    template <class Buffers>
    std::size_t put(const Buffers& buffers, error_code& error) {
      std::size_t taken = 0;
      for (const auto piece : beast::buffers_range_ref(buffers)) {
        sink_->Write(std::string_view(static_cast<const char*>(piece.data()), piece.size()));
        taken += piece.size();
      }
      error = {};
      return taken;
    }

    void finish(error_code& error) { error = {}; }

   private:
    value_type& sink_;
  };
};

// The body is written from the caller's string, not from a copy of it.
using Request = http::request<http::span_body<const char>>;

Request RequestFor(const EndpointAddress& address, const std::string& soapAction,
                   const std::string& body, bool keepAlive) {
  // HTTP/1.0 with exactly these headers in this order; Beast writes fields as inserted. A
  // connection kept alive speaks HTTP/1.1, whose replies say where they end.
  Request request{http::verb::post, address.target, keepAlive ? 11 : 10};
  request.set(http::field::connection, "keep-alive");
  request.set(http::field::content_type, "text/xml;charset=UTF-8");
  request.set(http::field::content_length, std::to_string(body.size()));
  request.set("SOAPAction", soapAction);
  request.set(http::field::host, HostHeaderOf(address));
  request.set(http::field::accept, "text/html, */*");
  request.set(http::field::user_agent, UserAgent());
  request.body() = {body.data(), body.size()};
  return request;
}

// Beast's output includes the blank line that ends the head, so callers can append the body
// directly.
template <class Header>
std::string HeadText(const Header& header) {
  std::ostringstream text;
  text << header;
  return text.str();
}

// The connection as Beast reads and writes it: plain or through TLS, every step ending at
// the reply deadline.
class ExchangeStream {
 public:
  // Holds references and a fixed point in time: the connection and session must outlive the
  // stream, and a trickle of small reads cannot extend the deadline.
  ExchangeStream(TcpConnection& connection, TlsSession* tls, Deadline deadline)
      : connection_(connection), tls_(tls), deadline_(deadline) {}

  // Fills only the first non-empty buffer, since a short read is allowed and the caller comes back
  // for more. If all buffers are empty it returns 0 without an error, which is not the end of the
  // stream.
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, error_code& error) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
      const boost::asio::mutable_buffer buffer = *it;
      if (buffer.size() == 0) continue;
      const std::size_t read = tls_ != nullptr
                                   ? tls_->Read(buffer.data(), buffer.size(), deadline_, error)
                                   : connection_.Read(buffer.data(), buffer.size(), deadline_, error);
      // Beast learns of the end of a stream from an error code, not from a count of 0.
      if (!error && read == 0) error = boost::asio::error::eof;
      return read;
    }
    error = {};
    return 0;
  }

  // Beast's stream requirements include the throwing form, even though the calls in this file pass
  // an error_code.
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers) {
    error_code error;
    const std::size_t read = read_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return read;
  }

  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers, error_code& error) {
    std::vector<std::string_view> pieces;
    std::size_t total = 0;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
      const boost::asio::const_buffer buffer = *it;
      pieces.emplace_back(static_cast<const char*>(buffer.data()), buffer.size());
      total += buffer.size();
    }
    if (tls_ != nullptr) {
      // One TLS record for the lot rather than one per header field; it holds the password.
      SecretText joined;
      joined.Reserve(total);
      for (std::string_view piece : pieces) joined.Append(piece);
      tls_->Write({joined.Text()}, deadline_, error);
    } else {
      connection_.Write(pieces, deadline_, error);
    }
    return error ? 0 : total;
  }

  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers) {
    error_code error;
    const std::size_t written = write_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return written;
  }

  std::string TlsFailureReason() const { return tls_ != nullptr ? tls_->FailureReason() : ""; }

 private:
  TcpConnection& connection_;
  TlsSession* tls_;
  Deadline deadline_;
};

// Runs one exchange: connect (and shake hands), send, read the final reply.
class Exchange {
 public:
  Exchange(const ServiceSettings& settings, EndpointAddress address, const ExchangeTrace& trace,
           ReplyBodySink* sink, std::optional<ReplyDate>* date)
      : settings_(settings),
        address_(std::move(address)),
        trace_(trace),
        sink_(trace ? nullptr : sink),
        date_(date) {}

  std::string Post(const std::string& soapAction, const std::string& body,
                   std::stop_token stopToken, const HostResolver& resolver, ConnectionPool* pool) {
    if (stopToken.stop_requested()) throw AbandonedFailure();
    const StopSignal stop{std::move(stopToken)};
    const bool keepAlive = settings_.keepAlive && pool != nullptr;
    // Its head is freed once it is sent: the reply is read as it comes, and the memory the
    // head takes is the call's dearest while it is.
    std::optional<Request> request{RequestFor(address_, soapAction, body, keepAlive)};
    if (trace_) {
      SecretText shown{HeadText(request->base())};  // the body holds the password
      shown.Append(body);
      trace_(shown.Text());
    }

    std::unique_ptr<LiveConnection> live = keepAlive ? pool->Take(PoolKey()) : nullptr;
    if (live) {
      live->tcp.WatchStop(stop);
      ExchangeStream stream = StreamOf(*live);
      error_code error;
      http::write(stream, *request, error);
      // The server closed the kept connection as the request went to it: not all of it went
      // out, so no server can have acted on it, and it goes once more on a new connection.
      // Once it has gone out in full it is never sent again, whatever happens to the reply.
      if (!error) {
        request.reset();
        return Finish(live, stream, pool);
      }
      if (error == boost::asio::error::operation_aborted) throw AbandonedFailure();
      live.reset();
    }

    live = Connect(stop, resolver);
    ExchangeStream stream = StreamOf(*live);
    error_code error;
    http::write(stream, *request, error);
    if (error) throw SendFailure(error, stream);
    request.reset();
    return Finish(live, stream, keepAlive ? pool : nullptr);
  }

 private:
  std::unique_ptr<LiveConnection> Connect(const StopSignal& stop, const HostResolver& resolver) const {
    const Deadline connectDeadline = std::chrono::steady_clock::now() + settings_.connectTimeout;
    const std::string peer = HostAndPort();
    auto live = std::make_unique<LiveConnection>(TcpConnection::Open(
        ResolveHost(address_.host, address_.port, connectDeadline, settings_.connectTimeout,
                    resolver, stop.Token()),
        connectDeadline, settings_.connectTimeout, peer, stop));
    if (address_.secure) {
      live->tls.emplace(live->tcp, address_.host, settings_.trustedCaFile, connectDeadline,
                        settings_.connectTimeout, peer);
    }
    return live;
  }

  // One deadline for the whole reply, from the first byte sent.
  ExchangeStream StreamOf(LiveConnection& live) const {
    return ExchangeStream{live.tcp, live.tls ? &*live.tls : nullptr,
                          std::chrono::steady_clock::now() + settings_.replyTimeout};
  }

  // Reads the reply to the request sent; the connection goes to the pool (when one is given)
  // if the reply leaves it fit for another request, and closes with the exchange otherwise.
  std::string Finish(std::unique_ptr<LiveConnection>& live, ExchangeStream& stream, ConnectionPool* pool) {
    live->tcp.ExpectReplyLater();
    bool reusable = false;
    std::string reply = ReadFinalResponse(stream, reusable);
    if (pool != nullptr && reusable) pool->Keep(PoolKey(), std::move(live));
    return reply;
  }

  // The connections kept for one endpoint serve only an exchange with the same trust.
  std::string PoolKey() const {
    return (address_.secure ? "https://" : "http://") + HostAndPort() + '\n' + settings_.trustedCaFile;
  }

  // "127.0.0.1:8731", "[::1]:443": the peer as a detail names it.
  std::string HostAndPort() const {
    return OneLine(HostAsWritten(address_)) + ':' + std::to_string(address_.port);
  }

  ExchangeFailure SendFailure(const error_code& error, const ExchangeStream& stream) const {
    if (error == boost::asio::error::operation_aborted) return AbandonedFailure();
    if (error == boost::asio::error::timed_out) {
      return ExchangeFailure(FailureKind::TimedOut, "the request could not be sent within " +
                                                        DurationText(settings_.replyTimeout));
    }
    if (error == boost::system::errc::protocol_error) {
      return ExchangeFailure(FailureKind::Tls,
                             "TLS failure while sending the request: " + stream.TlsFailureReason());
    }
    if (error == boost::asio::error::connection_reset || error == boost::asio::error::broken_pipe) {
      return ExchangeFailure(FailureKind::Connect,
                             "the connection closed while the request was being sent");
    }
    return ExchangeFailure(FailureKind::Connect, "cannot send the request: " + error.message());
  }

  // Why reading a reply failed, once the request went out in full.
  ExchangeFailure ReadFailure(const error_code& error, bool gotSome,
                              const ExchangeStream& stream) const {
    const auto sentWithoutReply = [](FailureKind kind, std::string detail) {
      return ExchangeFailure(kind, detail + kSentInFull, true);
    };
    // The service may have acted on the request all the same: abandoning the reply does not
    // make the call unsent.
    if (error == boost::asio::error::operation_aborted) return ExchangeFailure(FailureKind::Abandoned, kAbandoned, true);
    if (error == boost::asio::error::timed_out) {
      return sentWithoutReply(FailureKind::TimedOut, (gotSome ? "the reply did not complete within "
                                                              : "no reply within ") +
                                                         DurationText(settings_.replyTimeout));
    }
    if (error == http::error::end_of_stream) {
      return sentWithoutReply(FailureKind::Connect, "the connection closed without a reply");
    }
    if (error == http::error::partial_message) {
      return sentWithoutReply(FailureKind::Connect,
                              "the connection closed before the reply was complete");
    }
    if (error == boost::asio::error::connection_reset) {
      return sentWithoutReply(FailureKind::Connect,
                              "the connection was reset before the reply was complete");
    }
    if (error == boost::system::errc::protocol_error) {
      return sentWithoutReply(FailureKind::Tls,
                              "TLS failure while reading the reply: " + stream.TlsFailureReason());
    }
    if (error == http::error::header_limit) {
      return ExchangeFailure(FailureKind::TooLarge,
                             "the reply's head is over " + SizeText(settings_.maxReplyHeadBytes));
    }
    if (error == http::error::body_limit) {
      return ExchangeFailure(FailureKind::TooLarge,
                             "the reply is over " + SizeText(settings_.maxReplyBytes));
    }
    if (error.category() == make_error_code(http::error::bad_version).category()) {
      return ExchangeFailure(FailureKind::NotServiceReply,
                             "the reply is not valid HTTP: " + error.message());
    }
    return sentWithoutReply(FailureKind::Connect, "cannot read the reply: " + error.message());
  }

  static HttpStatusFailure StatusFailure(http::response<http::string_body>& response) {
    const unsigned status = response.result_int();
    std::string detail = "HTTP " + std::to_string(status);
    const std::string reason = OneLine(std::string_view(response.reason().data(), response.reason().size()));
    if (!reason.empty()) detail += ' ' + reason;
    if (status >= 300 && status <= 399) detail += "; redirects are not followed";
    return HttpStatusFailure(detail, status, std::move(response.body()));
  }

  // Reads one response's head and counts its bytes against what is left of the head limit,
  // so the limit is exact whatever the size of the reads (the parser's own is a little loose).
  void ReadHead(ExchangeStream& stream, beast::flat_buffer& buffer,
                http::response_parser<http::string_body>& parser, std::size_t& headBytesLeft,
                error_code& error) const {
    std::size_t headBytes = 0;
    parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(headBytesLeft, UINT32_MAX)));
    parser.eager(false);
    while (!parser.is_header_done()) {
      if (buffer.size() > 0) {
        const std::size_t used = parser.put(buffer.data(), error);
        headBytes += used;
        buffer.consume(used);
        if (error != http::error::need_more) {
          if (error) return;
          continue;
        }
      }
      const std::size_t read = stream.read_some(buffer.prepare(kHeadReadBytes), error);
      buffer.commit(read);
      if (error == boost::asio::error::eof) {
        error = http::error::end_of_stream;
        if (parser.got_some()) parser.put_eof(error);
        return;
      }
      if (error) return;
    }
    if (headBytes > headBytesLeft) {
      error = http::error::header_limit;
      return;
    }
    headBytesLeft -= headBytes;
  }

  // The request asks for no content coding, so a body in one (gzip, say) cannot be read as the
  // service's XML, and the failure says so rather than that the document is empty.
  static void ThrowUnlessIdentityEncoded(const http::response<http::string_body>& response) {
    const auto field = response.find(http::field::content_encoding);
    if (field == response.end()) return;
    const std::string_view value(field->value().data(), field->value().size());
    const std::size_t first = value.find_first_not_of(" \t");
    const std::size_t last = value.find_last_not_of(" \t");
    const std::string_view coding =
        first == std::string_view::npos ? std::string_view() : value.substr(first, last - first + 1);
    if (coding.empty() || beast::iequals(beast::string_view(coding.data(), coding.size()), "identity")) return;
    // The service read the request and answered it: what it did is as unknown as after a lost reply.
    throw ExchangeFailure(FailureKind::NotServiceReply,
                          "the reply's content encoding (" + OneLine(coding) + ") is not supported" +
                              kSentInFull,
                          true);
  }

  // The body is read in blocks of the buffer's free room: as large as what remains of a body
  // of known length, up to `largest`, and of the large block when the length is not known.
  template <class Parser>
  static void SizeBodyReads(beast::flat_buffer& buffer, const Parser& parser,
                            std::size_t largest = kReadBlockBytes) {
    std::size_t block = kReadBlockBytes;
    if (const boost::optional<std::uint64_t> remaining = parser.content_length_remaining()) {
      block = static_cast<std::size_t>(
          std::min<std::uint64_t>(largest, *remaining > buffer.size() ? *remaining - buffer.size() : 0));
    }
    buffer.reserve(buffer.size() + std::max<std::size_t>(block, 1));
  }

  // The reply ended where its Content-Length said, the server meant to keep the connection,
  // and nothing came after it.
  template <class Parser>
  static bool LeavesConnectionReusable(const Parser& parser, const beast::flat_buffer& buffer) {
    return parser.get().keep_alive() && parser.content_length().has_value() && buffer.size() == 0;
  }

  static bool IsSuccess(unsigned status) { return status >= 200 && status <= 299; }

  // The body goes to the sink as it is read. Read in small blocks while it is short, it costs
  // no more than the sink holds of it; a long one comes in large blocks.
  std::string StreamBody(ExchangeStream& stream, beast::flat_buffer& buffer,
                         http::response_parser<http::string_body>& head, bool& reusable) {
    http::response_parser<SinkBody> parser{std::move(head)};
    parser.get().body() = sink_;
    error_code error;
    if (!parser.is_done()) {
      const boost::optional<std::uint64_t> remaining = parser.content_length_remaining();
      const bool shortBody = remaining && *remaining <= kReadBlockBytes;
      SizeBodyReads(buffer, parser, shortBody ? kShortBodyBlockBytes : kReadBlockBytes);
      http::read(stream, buffer, parser, error);
    } else {
      sink_->Begin(0);  // a body of no bytes is never begun
    }
    if (error) throw ReadFailure(error, true, stream);
    reusable = LeavesConnectionReusable(parser, buffer);
    return {};
  }

  // Interim responses (100 Continue, 103 Early Hints, any 1xx but 101, which would switch
  // protocols) are skipped; the first other response decides. Every interim head counts
  // against the one head limit and the one deadline of the whole reply, so a server that
  // streams them cannot hold a call past either. reusable: whether the connection may carry
  // another request.
  std::string ReadFinalResponse(ExchangeStream& stream, bool& reusable) {
    beast::flat_buffer buffer;
    std::size_t headBytesLeft = settings_.maxReplyHeadBytes;
    for (std::size_t interim = 0;; ++interim) {
      http::response_parser<http::string_body> parser;
      parser.body_limit(settings_.maxReplyBytes);
      // The head on its own first: only then does the parser hold a Content-Length to the
      // body limit (reading the whole message at once skips that check in this Beast).
      error_code error;
      ReadHead(stream, buffer, parser, headBytesLeft, error);
      if (!error) NoteDate(parser.get());
      if (!error && sink_ != nullptr && IsSuccess(parser.get().result_int())) {
        ThrowUnlessIdentityEncoded(parser.get());
        return StreamBody(stream, buffer, parser, reusable);
      }
      if (!error && !parser.is_done()) {
        SizeBodyReads(buffer, parser);
        http::read(stream, buffer, parser, error);
      }
      if (error == http::error::header_limit && interim > 0) {
        throw ExchangeFailure(FailureKind::TooLarge,
                              "the reply's head, with its " + std::to_string(interim) +
                                  (interim == 1 ? " interim response" : " interim responses") +
                                  ", is over " + SizeText(settings_.maxReplyHeadBytes));
      }
      if (error) throw ReadFailure(error, interim > 0 || parser.got_some(), stream);

      http::response<http::string_body>& response = parser.get();
      if (trace_) trace_(HeadText(response.base()) + response.body());
      const unsigned status = response.result_int();
      if (status >= 100 && status <= 199 && status != 101) continue;
      if (!IsSuccess(status)) throw StatusFailure(response);
      ThrowUnlessIdentityEncoded(response);
      reusable = LeavesConnectionReusable(parser, buffer);
      return std::move(response.body());
    }
  }

  // Each head read replaces the last, so the final reply's own Date is what stays.
  void NoteDate(const http::response_header<>& head) const {
    if (date_ == nullptr) return;
    date_->reset();
    const auto field = head.find(http::field::date);
    if (field == head.end()) return;
    if (const auto serviceTime = ParseHttpDate(std::string_view(field->value().data(), field->value().size()))) {
      *date_ = ReplyDate{*serviceTime, std::chrono::time_point_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now())};
    }
  }

  const ServiceSettings& settings_;
  EndpointAddress address_;
  const ExchangeTrace& trace_;
  ReplyBodySink* sink_;  // null, and always with a trace (shown the body): the body is returned
  std::optional<ReplyDate>* date_;  // null: not wanted
};

}  // namespace

EndpointAddress ParseEndpointUrl(const std::string& url) {
  constexpr std::string_view kHttp = "http://";
  constexpr std::string_view kHttps = "https://";
  std::string_view rest{url};
  EndpointAddress address;
  if (rest.substr(0, kHttp.size()) == kHttp) {
    rest.remove_prefix(kHttp.size());
  } else if (rest.substr(0, kHttps.size()) == kHttps) {
    rest.remove_prefix(kHttps.size());
    address.secure = true;
    address.port = 443;
  } else {
    throw ExchangeFailure(FailureKind::Connect, "the endpoint is not an http:// or https:// URL");
  }
  // A fragment belongs to the reader of a URL and is never sent.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t pathStart = rest.find_first_of("/?");
  const std::string_view authority = rest.substr(0, pathStart);
  const std::string_view target = pathStart == std::string_view::npos ? "/" : rest.substr(pathStart);

  address.target = target.front() == '?' ? "/" + std::string(target) : std::string(target);
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos)
      throw ExchangeFailure(FailureKind::Connect, "the endpoint's host is malformed");
    address.host = std::string(authority.substr(1, close - 1));
    const std::string_view afterHost = authority.substr(close + 1);
    if (!afterHost.empty()) {
      if (afterHost.front() != ':')
        throw ExchangeFailure(FailureKind::Connect, "the endpoint's host is malformed");
      portText = afterHost.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    address.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (address.host.empty()) throw ExchangeFailure(FailureKind::Connect, "the endpoint has no host");
  if (!portText.empty()) {
    unsigned port = 0;
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc{} || end != portText.data() + portText.size() || port == 0 ||
        port > 65535) {
      throw ExchangeFailure(FailureKind::Connect, "the endpoint's port is malformed");
    }
    address.port = static_cast<std::uint16_t>(port);
  }
  return address;
}

std::string HostAsWritten(const EndpointAddress& address) {
  const bool isIpv6Literal = address.host.find(':') != std::string::npos;
  return isIpv6Literal ? '[' + address.host + ']' : address.host;
}

std::string HostHeaderOf(const EndpointAddress& address) {
  const std::string host = HostAsWritten(address);
  const std::uint16_t defaultPort = address.secure ? 443 : 80;
  return address.port == defaultPort ? host : host + ':' + std::to_string(address.port);
}

std::string UserAgent() { return std::string("smsdesk/") + SMSDESK_VERSION; }

std::string PostSoapRequest(const ServiceSettings& settings, const std::string& soapAction,
                            const std::string& body, const ExchangeTrace& trace,
                            std::stop_token stop, const HostResolver& resolver, ConnectionPool* connections,
                            ReplyBodySink* sink, std::optional<ReplyDate>* date) {
  Exchange exchange{settings, ParseEndpointUrl(settings.endpointUrl), trace, sink, date};
  return exchange.Post(soapAction, body, std::move(stop), resolver, connections);
}

}  // namespace sms
