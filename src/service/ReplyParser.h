// Reading a reply as its bytes arrive, by libxml2 parsers kept from one reply to the next. A
// new parser costs more heap than a short reply and its tree (its name dictionary alone takes
// about 5 kB), so a client keeps its parsers and resets one for each reply.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "HttpTransport.h"
#include "ReplyDocument.h"

struct _xmlParserCtxt;

namespace sms {

class ReplyTreeBuilder;

class ReplyParser {
 public:
  ReplyParser();  // throws std::bad_alloc
  ~ReplyParser();
  ReplyParser(const ReplyParser&) = delete;
  ReplyParser& operator=(const ReplyParser&) = delete;

  _xmlParserCtxt* Context() const { return context_; }

  // False once a reply has grown the parser's tables past what the service's replies need:
  // a hostile reply's thousands of names would stay in its dictionary.
  bool WorthKeeping() const;

 private:
  _xmlParserCtxt* context_;
};

// The parsers of one client and its copies, for any number of threads: each reply takes an
// idle parser, or makes one when all are busy, and gives it back when worth keeping.
class ReplyParsers {
 public:
  // One parser is made and given a first reply at once, so that a client's first call costs no
  // more heap than the next.
  ReplyParsers();

  std::unique_ptr<ReplyParser> Take();
  void GiveBack(std::unique_ptr<ReplyParser> parser);
  std::size_t IdleCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<ReplyParser>> idle_;
};

// One reply, parsed slice by slice as it is read, so that its bytes are never held whole
// beside its tree. A reading that fails or is dropped half-way drops its parser, whose state
// libxml2 left half-way; one dropped before its first byte gives it back.
class ReplyReading final : public ReplyBodySink {
 public:
  // With no parsers, the reading makes a parser of its own.
  ReplyReading(ReplyParsers* parsers, const ReplyLimits& limits);
  ~ReplyReading();

  // The length, when known, sizes the parser's input buffer.
  void Begin(std::optional<std::uint64_t> length) override;
  // Never throws: what goes wrong is kept for Finish, and the bytes after it are skipped.
  void Write(std::string_view bytes) override;

  // Throws ExchangeFailure as ReplyDocument::Parse does.
  ReplyDocument Finish();

  // A reply already in memory, read the same way.
  static ReplyDocument ReadWhole(std::string_view bytes, ReplyParsers* parsers, const ReplyLimits& limits);

 private:
  ReplyParsers* parsers_;
  std::unique_ptr<ReplyParser> parser_;
  ReplyLimits limits_;
  std::unique_ptr<ReplyTreeBuilder> builder_;
};

}  // namespace sms
