// libxml2 parsers kept from one reply to the next. A new parser costs more heap than a short
// reply and its tree (its name dictionary alone takes about 5 kB), so a client keeps its
// parsers and resets one for each reply.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "ReplyDocument.h"

struct _xmlParserCtxt;

namespace sms {

class ReplyParser {
 public:
  ReplyParser();  // throws std::bad_alloc

  // As ReplyDocument::Parse.
  ReplyDocument Parse(std::string_view bytes, const ReplyLimits& limits);

  // False once a reply has grown the parser's tables past what the service's replies need:
  // a hostile reply's thousands of names would stay in its dictionary.
  bool WorthKeeping() const;

 private:
  struct ContextDeleter {
    void operator()(_xmlParserCtxt* context) const;
  };
  std::unique_ptr<_xmlParserCtxt, ContextDeleter> context_;
};

// The parsers of one client and its copies, for any number of threads: each reply takes an
// idle parser, or makes one when all are busy, and gives it back when worth keeping.
class ReplyParsers {
 public:
  // One parser is made at once, so that a client's first call costs no more heap than the next.
  ReplyParsers();

  ReplyDocument Parse(std::string_view bytes, const ReplyLimits& limits);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<ReplyParser>> idle_;
};

}  // namespace sms
