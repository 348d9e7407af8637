// A parsed reply and the reads the operations make from it by child path.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace sms {

// Positions of children counted from 0, starting at the reply's "s:Body" element.
using ChildPath = std::initializer_list<std::size_t>;

class ReplyDocument {
 public:
  // Throws ExchangeFailure when the bytes are not a well-formed document without a
  // document type declaration. Whitespace-only text nodes are dropped.
  static ReplyDocument Parse(std::string_view bytes);

  ReplyDocument(ReplyDocument&&) noexcept;
  ReplyDocument& operator=(ReplyDocument&&) noexcept;
  ~ReplyDocument();

  // The node the path reaches; throws ExchangeFailure when a position is missing.
  _xmlNode* NodeAt(ChildPath path) const;

 private:
  struct Impl;
  explicit ReplyDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The value of the first child node of the element reached (empty when that child
// is an element); throws ExchangeFailure when there is no such child.
std::string ValueAt(const ReplyDocument& reply, ChildPath path);

// The number of child nodes of the element reached.
std::size_t CountAt(const ReplyDocument& reply, ChildPath path);

bool HasChildrenAt(const ReplyDocument& reply, ChildPath path);

}  // namespace sms
