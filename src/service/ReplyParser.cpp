#include "ReplyParser.h"

namespace sms {

ReplyParsers::ReplyParsers() { idle_.push_back(std::make_unique<ReplyParser>()); }

ReplyDocument ReplyParsers::Parse(std::string_view bytes, const ReplyLimits& limits) {
  std::unique_ptr<ReplyParser> parser;
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      parser = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!parser) parser = std::make_unique<ReplyParser>();
  // A parse that throws drops its parser, whose state libxml2 left half-way.
  ReplyDocument document = parser->Parse(bytes, limits);
  if (parser->WorthKeeping()) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(parser));
  }
  return document;
}

}  // namespace sms
