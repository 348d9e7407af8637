// A parsed reply and the reads the operations make from it by child path.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <array>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "FlatArray.h"

namespace sms {

// Positions of children counted from 0, starting at the reply's "s:Body" element.
using ChildPath = std::initializer_list<std::size_t>;

// What reading one reply may spend.
struct ReplyLimits {
  // Bytes the parsed reply, and whatever an operation makes of it, may take.
  std::size_t maxMemory = std::numeric_limits<std::size_t>::max();
  // The reply timeout runs on while the reply is parsed.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // A stop request ends the parse as it ends the rest of the exchange.
  std::stop_token stop = {};
  // The entries any list of the response element may hold (what the request asked for):
  // the parse stops at the first one past it, whatever else the reply holds.
  std::optional<std::size_t> maxListEntries = std::nullopt;
};

// A list of more entries than were asked for is not the service's answer.
[[noreturn]] void ThrowOverListBound(std::size_t bound);

// The "s:Body" element of a reply and everything inside it, as a compact tree: each
// element's children sit side by side in one array and every text in one block, so a
// child position is one index and the whole reply is two blocks, freed at once.
class ReplyDocument {
 public:
  enum class Kind : std::uint8_t {
    kElement,
    kTextLeaf,  // an element whose one child is a text, kept in the element's own node
    kText,
    kCData,
    kMarkup,  // a comment or a processing instruction, whose value is its content
  };

  struct Node {
    // An element's first child in the node array, or the first byte of a text.
    std::uint32_t begin = 0;
    // An element's number of children, or the length of a text.
    std::uint32_t size : 29 = 0;
    Kind kind : 3 = Kind::kElement;
  };
  static constexpr std::size_t kMaxNodeSize = (std::size_t{1} << 29) - 1;

  // The child nodes of one node, as the reads see them.
  class Children {
   public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Node operator[](std::size_t position) const { return first_ != nullptr ? first_[position] : leafText_; }

   private:
    friend class ReplyDocument;
    Children(const Node* first, std::size_t count, Node leafText)
        : first_(first), count_(count), leafText_(leafText) {}
    const Node* first_;
    std::size_t count_;
    Node leafText_;  // the one child of a text leaf
  };

  // Throws ExchangeFailure when the bytes are not a well-formed document without a
  // document type declaration, or when reading them passes a limit. Whitespace-only text
  // beside an element sibling is dropped; the whole text of a leaf element is kept.
  static ReplyDocument Parse(std::string_view bytes, const ReplyLimits& limits = {});

  // The node the path reaches; throws ExchangeFailure when a position is missing.
  Node NodeAt(ChildPath path) const;

  Children ChildrenOf(Node node) const;
  // The text of a text, CDATA, comment or processing instruction; empty for an element.
  std::string_view TextOf(Node node) const;
  // The one text of a text leaf.
  std::string_view LeafTextOf(Node leaf) const { return {text_.data() + leaf.begin, leaf.size}; }

  // Counts memory an operation makes from the reply (its records, say) against the same
  // bound as the tree; throws ExchangeFailure beyond it.
  void Charge(std::size_t bytes, std::string_view what);

 private:
  friend class ReplyTreeBuilder;
  ReplyDocument() = default;

  FlatArray<Node> nodes_;
  FlatArray<char> text_;
  std::optional<Node> body_;
  std::size_t maxMemory_ = std::numeric_limits<std::size_t>::max();
  std::size_t charged_ = 0;  // by Charge, beside the tree's own blocks
};

// The value of the first child node of the element reached (empty when that child
// is an element); throws ExchangeFailure when there is no such child.
std::string ValueAt(const ReplyDocument& reply, ChildPath path);

// ValueAt's text where the reply keeps it, for a value that is converted, not kept.
std::string_view ValueViewAt(const ReplyDocument& reply, ChildPath path);

// The number of child nodes of the element reached.
std::size_t CountAt(const ReplyDocument& reply, ChildPath path);

bool HasChildrenAt(const ReplyDocument& reply, ChildPath path);

// The children of one element, reached once, for reading many of them by position: each read
// is an index, and fails as the same read by the whole path would (ValueViewAt's failures,
// the path and position named alike).
class ChildReader {
 public:
  static constexpr std::size_t kMaxDepth = 8;
  // Throws ExchangeFailure as NodeAt does; the path is at most kMaxDepth steps.
  ChildReader(const ReplyDocument& reply, ChildPath path);

  // A child holding one text, as nearly every member does, is read in place.
  std::string_view ValueViewAt(std::size_t position) const {
    if (position < children_.size()) {
      const ReplyDocument::Node child = children_[position];
      if (child.kind == ReplyDocument::Kind::kTextLeaf) return reply_.LeafTextOf(child);
    }
    return ValueViewOfOtherAt(position);
  }
  bool HasChildrenAt(std::size_t position) const;

 private:
  std::string_view ValueViewOfOtherAt(std::size_t position) const;
  ReplyDocument::Node ChildAt(std::size_t position) const;
  [[noreturn]] void Missing(std::size_t position) const;
  std::string PathTo(std::size_t position) const;  // "s:Body/0/0/3/7"

  const ReplyDocument& reply_;
  ReplyDocument::Children children_;
  std::array<std::size_t, kMaxDepth> path_{};
  std::size_t depth_ = 0;
};

}  // namespace sms
