// Reading the compact reply tree by child path.
#include "ReplyDocument.h"

#include "ExchangeFailure.h"
#include "FailureText.h"

namespace sms {
namespace {

// "s:Body/0/0/3": the path's steps up to and including the one at `last`.
std::string PathText(ChildPath path, std::size_t last) {
  std::string text = "s:Body";
  std::size_t step = 0;
  for (std::size_t position : path) {
    // A `last` beyond the final step prints the whole path, which ValueViewAt relies on by passing
    // path.size().
    if (step++ > last) break;
    text += '/' + std::to_string(position);
  }
  return text;
}

}  // namespace

ReplyDocument::Node ReplyDocument::Children::operator[](std::size_t position) const {
  // A text leaf has no child in the node array, so its one child is handed out from leafText_. The
  // position is not checked here; callers compare it with size() first.
  return first_ != nullptr ? first_[position] : leafText_;
}

ReplyDocument::Node ReplyDocument::NodeAt(ChildPath path) const {
  if (!body_) throw ExchangeFailure("the reply has no s:Body element");
  Node node = *body_;
  std::size_t step = 0;
  for (std::size_t position : path) {
    const Children children = ChildrenOf(node);
    // For the path {0, 0, 3} with only three nodes at the last level, step is 2 and the failure
    // names s:Body/0/0/3.
    if (position >= children.size()) {
      throw ExchangeFailure("the reply has no node at " + PathText(path, step));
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
      // The child is made up on the spot from the leaf's own byte range, so readers see an element
      // holding one text, as if both nodes were stored.
      return Children(nullptr, 1, Node{.begin = node.begin, .size = node.size, .kind = Kind::kText});
    default:
      return Children(nullptr, 0, Node{});
  }
}

std::string_view ReplyDocument::TextOf(Node node) const {
  // A leaf's text is reached through its child, not through the element itself.
  if (node.kind == Kind::kElement || node.kind == Kind::kTextLeaf) return {};
  return std::string_view(text_.data() + node.begin, node.size);
}

void ReplyDocument::Charge(std::size_t bytes, std::string_view what) {
  const std::size_t tree = nodes_.SizeInBytes() + text_.SizeInBytes();
  // Comparing `bytes` with the limit first keeps the subtraction from wrapping below zero. With a
  // limit of 100, a tree of 60 and 20 already charged, 20 more fits and 21 throws.
  if (bytes > maxMemory_ || tree + charged_ > maxMemory_ - bytes) {
    throw ExchangeFailure("the reply's " + std::string(what) + " would take over " +
                          SizeText(maxMemory_) + " of memory");
  }
  // Added only after the check, so a refused charge leaves the total unchanged.
  charged_ += bytes;
}

std::string ValueAt(const ReplyDocument& reply, ChildPath path) {
  return std::string(ValueViewAt(reply, path));
}

std::string_view ValueViewAt(const ReplyDocument& reply, ChildPath path) {
  const ReplyDocument::Children children = reply.ChildrenOf(reply.NodeAt(path));
  if (children.empty()) {
    throw ExchangeFailure("the reply's element at " + PathText(path, path.size()) +
                          " has no text");
  }
  // Later children are ignored, so text split by a nested element or a comment is read only up to
  // it.
  return reply.TextOf(children[0]);
}

std::size_t CountAt(const ReplyDocument& reply, ChildPath path) {
  return reply.ChildrenOf(reply.NodeAt(path)).size();
}

// The element itself must exist: a missing path throws from NodeAt instead of giving false.
bool HasChildrenAt(const ReplyDocument& reply, ChildPath path) { return CountAt(reply, path) > 0; }

}  // namespace sms
