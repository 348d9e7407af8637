/*
 * Keeps idle parsers so that one reply after another can reuse them, and runs a reply already in
 * memory through the same begin, write and finish steps as one that arrives in slices. One mutex
 * guards the idle list; Take hands ownership out and GiveBack returns it.
 */
#include "ReplyParser.h"

namespace sms {

namespace {

// What every reply of the service holds: reading it once makes the tables and the name
// dictionary's first block that any reply needs.
constexpr std::string_view kShapeOfAReply =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
    R"(<soap:Body><Response xmlns="http://tempuri.org/"><Result>0</Result></Response></soap:Body></soap:Envelope>)";

}  // namespace

ReplyParsers::ReplyParsers() {
  idle_.push_back(std::make_unique<ReplyParser>());
  // The reading takes the parser just added, and its Finish hands that parser to GiveBack; the
  // document itself is dropped.
  ReplyReading::ReadWhole(kShapeOfAReply, this, {});
}

std::unique_ptr<ReplyParser> ReplyParsers::Take() {
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<ReplyParser> parser = std::move(idle_.back());
      idle_.pop_back();
      return parser;
    }
  }
  // Made after the lock is released, so other threads need not wait for it.
  return std::make_unique<ReplyParser>();
}

void ReplyParsers::GiveBack(std::unique_ptr<ReplyParser> parser) {
  if (!parser->WorthKeeping()) return;
  const std::lock_guard lock(mutex_);
  idle_.push_back(std::move(parser));
}

std::size_t ReplyParsers::IdleCount() const {
  const std::lock_guard lock(mutex_);
  return idle_.size();
}

ReplyDocument ReplyReading::ReadWhole(std::string_view bytes, ReplyParsers* parsers,
                                      const ReplyLimits& limits) {
  ReplyReading reading(parsers, limits);
  reading.Begin(bytes.size());
  reading.Write(bytes);
  return reading.Finish();
}

}  // namespace sms
