// Reading the compact reply tree by child path.
#include "ReplyDocument.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "ExchangeFailure.h"
#include "FailureText.h"

namespace sms {
namespace {

// "s:Body/0/0/3": the path's steps up to and including the one at `last`.
template <class Steps>
std::string PathText(const Steps& path, std::size_t last) {
  std::string text = "s:Body";
  std::size_t step = 0;
  for (std::size_t position : path) {
    // With last 1, the path 0, 0, 3 gives "s:Body/0/0"; a last past the end gives the whole path.
    if (step++ > last) break;
    text += '/' + std::to_string(position);
  }
  return text;
}

[[noreturn]] void NoTextAt(const std::string& pathText) {
  throw ReplyFailure(FailureKind::NotServiceReply,
                        "the reply's element at " + pathText + " has no text");
}

}  // namespace

void ThrowOverListBound(std::size_t bound) {
  throw ReplyFailure(FailureKind::NotServiceReply,
                     "the reply lists more than the " + std::to_string(bound) + " entries asked for");
}

// Walks down from s:Body, one index a step; an empty path gives s:Body itself. The failure names
// the path only as far as the missing step.
ReplyDocument::Node ReplyDocument::NodeAt(ChildPath path) const {
  if (!body_)
    throw ReplyFailure(FailureKind::NotServiceReply, "the reply has no s:Body element");
  Node node = *body_;
  std::size_t step = 0;
  for (std::size_t position : path) {
    const Children children = ChildrenOf(node);
    if (position >= children.size()) {
      throw ReplyFailure(FailureKind::NotServiceReply,
                            "the reply has no node at " + PathText(path, step));
    }
    node = children[position];
    ++step;
  }
  return node;
}

ReplyDocument::Children ReplyDocument::ChildrenOf(Node node) const {
  switch (node.kind) {
    case Kind::kElement:
      return Children(nodes_.data() + node.begin, node.size, Node{});
    case Kind::kTextLeaf:
      // A text leaf has no child in the node array, so its text is presented as one made-up kText
      // child over the same bytes; callers then see it like an element that stores its only child.
      return Children(nullptr, 1, Node{.begin = node.begin, .size = node.size, .kind = Kind::kText});
    default:
      return Children(nullptr, 0, Node{});
  }
}

std::string_view ReplyDocument::TextOf(Node node) const {
  // A text leaf counts as an element here; its text comes from LeafTextOf or from its one child.
  if (node.kind == Kind::kElement || node.kind == Kind::kTextLeaf) return {};
  return std::string_view(text_.data() + node.begin, node.size);
}

void ReplyDocument::Charge(std::size_t bytes, std::string_view what) {
  const std::size_t tree = nodes_.SizeInBytes() + text_.SizeInBytes();
  // Testing bytes alone first keeps the subtraction from wrapping. With a limit of 100 and 70 in
  // use, 40 more fails because 70 is over 60. Charges add up and are not given back.
  if (bytes > maxMemory_ || tree + charged_ > maxMemory_ - bytes) {
    throw ReplyFailure(FailureKind::TooLarge, "the reply's " + std::string(what) +
                                                     " would take over " + SizeText(maxMemory_) +
                                                     " of memory");
  }
  charged_ += bytes;
}

std::string ValueAt(const ReplyDocument& reply, ChildPath path) {
  return std::string(ValueViewAt(reply, path));
}

// The view points into the reply's text block and must not outlive the reply; ValueAt makes a copy
// for a value that has to.
std::string_view ValueViewAt(const ReplyDocument& reply, ChildPath path) {
  const ReplyDocument::Children children = reply.ChildrenOf(reply.NodeAt(path));
  if (children.empty()) NoTextAt(PathText(path, path.size()));
  return reply.TextOf(children[0]);
}

std::size_t CountAt(const ReplyDocument& reply, ChildPath path) {
  return reply.ChildrenOf(reply.NodeAt(path)).size();
}

bool HasChildrenAt(const ReplyDocument& reply, ChildPath path) { return CountAt(reply, path) > 0; }

ChildReader::ChildReader(const ReplyDocument& reply, ChildPath path)
    : reply_(reply), children_(reply.ChildrenOf(reply.NodeAt(path))), depth_(path.size()) {
  // PathTo needs one slot after the path for the child's position, so the longest path accepted is
  // kMaxDepth - 1, seven steps.
  if (depth_ >= kMaxDepth) throw std::length_error("ChildReader: path too deep");
  std::copy(path.begin(), path.end(), path_.begin());
}

ReplyDocument::Node ChildReader::ChildAt(std::size_t position) const {
  if (position >= children_.size()) Missing(position);
  return children_[position];
}

std::string ChildReader::PathTo(std::size_t position) const {
  std::array<std::size_t, kMaxDepth> path = path_;
  path[depth_] = position;
  return PathText(std::span(path.data(), depth_ + 1), depth_);
}

void ChildReader::Missing(std::size_t position) const {
  throw ReplyFailure(FailureKind::NotServiceReply,
                        "the reply has no node at " + PathTo(position));
}

// ValueViewAt comes here for whatever is not a text leaf: a missing position or a child without
// children throws, and a first child that is an element reads as empty.
std::string_view ChildReader::ValueViewOfOtherAt(std::size_t position) const {
  const ReplyDocument::Children values = reply_.ChildrenOf(ChildAt(position));
  if (values.empty()) NoTextAt(PathTo(position));
  return reply_.TextOf(values[0]);
}

bool ChildReader::HasChildrenAt(std::size_t position) const {
  return !reply_.ChildrenOf(ChildAt(position)).empty();
}

}  // namespace sms
