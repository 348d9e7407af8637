// Building the compact reply tree from libxml2's SAX2 events. libxml2 does the encodings,
// the entity safety and the well-formedness checks; the tree keeps only what the reads
// need: elements in child order, texts, CDATA sections, comments and processing
// instructions, from the first "s:Body" element down.
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/dict.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "ExchangeFailure.h"
#include "QuietXmlErrors.h"
#include "FailureText.h"
#include "ReplyDocument.h"
#include "ReplyParser.h"

namespace sms {
namespace {

// No network, no entity substitution, no DTD loading, and nothing printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The reply goes to the parser in slices, so the deadline and the limits are checked
// between them as well as inside.
constexpr std::size_t kSliceBytes = 64 * 1024;

// libxml2 checks an element's attributes against each other pairwise before it reports
// the element, so a start tag of a few hundred thousand attributes takes minutes; the
// service's start tags are a few hundred bytes.
constexpr std::size_t kMaxStartTagBytes = 64 * 1024;

// The service declares about five namespaces. Thousands in scope are a hostile reply: where
// libxml2 resolves prefixes, each tag's lookups went through them all, half a second a tag
// out of the clock's sight.
constexpr std::size_t kMaxNamespacesInScope = 1024;

// How many parser events go by between two looks at the clock.
constexpr unsigned kEventsPerClockCheck = 256;


// libxml2 sizes a new parser's input buffers from this thread's default buffer size (4 KiB,
// over 13 kB of blocks in all), and a buffer that fills doubles, the old block and the new
// one held at once. A reply pushed whole gets a buffer it just fits; a long reply's slices
// grow a small one to their size anyway. Below 128 bytes the first push regrows it and
// nothing more is saved.
class ParserBufferSize {
 public:
  static constexpr std::size_t kSmallest = 128;
  // Buffers hold twice the default, and the bytes pushed need two more.
  explicit ParserBufferSize(std::size_t fits) : saved_(xmlDefaultBufferSize) {
    xmlDefaultBufferSize = static_cast<int>(std::max(kSmallest, fits / 2 + 2));
  }
  ~ParserBufferSize() { xmlDefaultBufferSize = saved_; }
  ParserBufferSize(const ParserBufferSize&) = delete;
  ParserBufferSize& operator=(const ParserBufferSize&) = delete;

 private:
  int saved_;
};

bool IsWhitespaceOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// The qualified name, prefix and all, is literally "s:Body" whatever "s" is bound to.
bool IsSBody(const xmlChar* name) { return std::strcmp(AsChars(name), "s:Body") == 0; }

// The namespace declarations among a start tag's attributes (name, value, name, value, ...).
std::size_t NamespaceDeclarations(const xmlChar** attributes) {
  std::size_t count = 0;
  for (; attributes != nullptr && *attributes != nullptr; attributes += 2) {
    const char* name = AsChars(*attributes);
    if (std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':')) ++count;
  }
  return count;
}

// libxml2's last error as one short line: "line 3: Opening and ending tag mismatch: ...".
// With the first version of its events libxml2 keeps no element's start line and names
// line 0 in a tag mismatch; the line of the innermost open element's start tag, when known,
// goes in its place.
std::string ParserErrorText(xmlParserCtxt* context, std::optional<int> openTagLine) {
  const xmlError* error = xmlCtxtGetLastError(context);
  std::string message = OneLine(error != nullptr && error->message != nullptr ? error->message : "", 160);
  if (error != nullptr && error->code == XML_ERR_TAG_NAME_MISMATCH && error->int1 == 0 &&
      openTagLine && error->str1 != nullptr && error->str2 != nullptr) {
    message = OneLine("Opening and ending tag mismatch: " + std::string(error->str1) + " line " +
                          std::to_string(*openTagLine) + " and " + error->str2,
                      160);
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();  // its line break
  if (message.empty()) message = "not well-formed";
  if (error == nullptr || error->line <= 0) return message;
  return "line " + std::to_string(error->line) + ": " + message;
}

}  // namespace

// Receives the parser's events through plain C callbacks; whatever goes wrong inside one
// is kept, the parser is stopped, and it is thrown once libxml2 has returned.
class ReplyTreeBuilder {
 public:
  using Node = ReplyDocument::Node;
  using Kind = ReplyDocument::Kind;

  // The parser is set going by the reply's first four bytes, enough to tell its encoding;
  // expectedBytes, when known, sizes its input buffer.
  ReplyTreeBuilder(xmlParserCtxt* context, const ReplyLimits& limits, std::optional<std::uint64_t> expectedBytes)
      : limits_(limits), context_(context), expectedBytes_(expectedBytes.value_or(0)) {
    document_.maxMemory_ = limits.maxMemory;
  }

  // The bytes go to the parser in slices, so the deadline and the limits are checked between
  // them as well as inside.
  void Write(std::string_view bytes) noexcept {
    const QuietXmlErrors quiet;
    if (!started_) {
      const std::size_t taken = std::min(bytes.size(), head_.size() - headBytes_);
      std::copy_n(bytes.data(), taken, head_.data() + headBytes_);
      headBytes_ += taken;
      bytes.remove_prefix(taken);
      if (headBytes_ < head_.size()) return;
      Guarded([&] { Start(); });
    }
    while (!bytes.empty() && failure_ == nullptr) {
      Guarded([&] { CheckDeadline(); });
      if (failure_ != nullptr) break;
      const std::size_t length = std::min(kSliceBytes, bytes.size());
      xmlParseChunk(context_, bytes.data(), static_cast<int>(length), 0);
      bytes.remove_prefix(length);
      Guarded([&] { CheckPendingStartTag(); });
    }
  }

  bool Started() const { return started_ || headBytes_ > 0; }

  // Throws what stopped the parse, or why the bytes are not one well-formed reply.
  ReplyDocument End() {
    {
      const QuietXmlErrors quiet;
      if (!started_) {
        if (headBytes_ == 0) throw ExchangeFailure(FailureKind::NotServiceReply, "the reply is empty");
        Guarded([&] { Start(); });
      }
      Guarded([&] { CheckDeadline(); });
      if (failure_ == nullptr) xmlParseChunk(context_, nullptr, 0, 1);
    }
    Finish();
    return std::move(document_);
  }

  // The first version of libxml2's events: the tree keeps qualified names' places, not their
  // namespaces, and without them libxml2 resolves no prefix (a quarter of a long reply's parse).
  // It checks well-formedness all the same; namespace errors never stopped a parse.
  static xmlSAXHandler Handler() {
    xmlSAXHandler handler{};
    handler.initialized = 1;
    handler.startElement = &OnStartElement;
    handler.endElement = &OnEndElement;
    handler.characters = &OnText;
    handler.ignorableWhitespace = &OnText;
    handler.cdataBlock = &OnCData;
    handler.comment = &OnComment;
    handler.processingInstruction = &OnProcessingInstruction;
    handler.internalSubset = &OnDocumentType;
    handler.endDocument = &OnEndDocument;
    return handler;
  }

 private:
  // An element whose end tag has not come yet. Its children so far are the entries of
  // pending_ from childrenBegin on.
  struct OpenElement {
    std::size_t childrenBegin;
    bool hasElementChild = false;
    // Text children among its children so far: with none, there is no indentation to drop.
    std::size_t textChildren = 0;
  };

  // The open elements down to a list of the response element: s:Body, the response, the list.
  static constexpr std::size_t kListDepth = 3;

  static ReplyTreeBuilder& Of(void* context) {
    return *static_cast<ReplyTreeBuilder*>(static_cast<xmlParserCtxt*>(context)->_private);
  }

  static void OnStartElement(void* context, const xmlChar* name, const xmlChar** attributes) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    builder.Guarded([&] {
      builder.OpenTag(NamespaceDeclarations(attributes));
      builder.StartElement(name);
    });
  }
  static void OnEndElement(void* context, const xmlChar*) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    builder.Guarded([&] {
      builder.EndElement();
      builder.CloseTag();
    });
  }
  static void OnText(void* context, const xmlChar* text, int length) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    builder.Guarded([&] {
      if (builder.leaf_) return builder.AddLeafText(AsChars(text), std::size_t(length));
      builder.AddValue(Kind::kText, AsChars(text), std::size_t(length));
    });
  }
  static void OnCData(void* context, const xmlChar* text, int length) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    builder.Guarded([&] { builder.AddValue(Kind::kCData, AsChars(text), std::size_t(length)); });
  }
  static void OnComment(void* context, const xmlChar* text) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    builder.Guarded([&] { builder.AddValue(Kind::kMarkup, AsChars(text), std::strlen(AsChars(text))); });
  }
  static void OnProcessingInstruction(void* context, const xmlChar*, const xmlChar* data) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    const char* text = data != nullptr ? AsChars(data) : "";
    builder.Guarded([&] { builder.AddValue(Kind::kMarkup, text, std::strlen(text)); });
  }
  static void OnEndDocument(void* context) noexcept { Of(context).documentEnded_ = true; }
  // A SOAP message may not carry a document type declaration, and one is where entity
  // expansion attacks live: stop as soon as one starts.
  static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) noexcept {
    ReplyTreeBuilder& builder = Of(context);
    builder.Guarded([] {
      throw ExchangeFailure(FailureKind::NotServiceReply,
                            "the reply carries a document type declaration");
    });
  }

  void Start() {
    started_ = true;
    int reset = 0;
    {
      const ParserBufferSize fitting(expectedBytes_ <= kSliceBytes ? expectedBytes_ : 0);
      reset = xmlCtxtResetPush(context_, head_.data(), static_cast<int>(headBytes_), nullptr, nullptr);
    }
    if (reset != 0) throw std::bad_alloc();
    context_->_private = this;
    xmlCtxtUseOptions(context_, kParseOptions);
  }

  void Finish() const {
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    // A decoding error can stop the parser quietly, with the document's end still told.
    const xmlParserInput* input = context_->input;
    if (input != nullptr && input->buf != nullptr && input->buf->error != 0) {
      throw ExchangeFailure(FailureKind::NotServiceReply,
                            "the reply is not XML (bytes its encoding cannot decode)");
    }
    if (!context_->wellFormed || !documentEnded_) {
      throw ExchangeFailure(FailureKind::NotServiceReply,
                            "the reply is not XML (" + ParserErrorText(context_, InnermostTagLine()) + ")");
    }
  }

  // Runs one step; an exception it throws is kept and stops the parser, since none may
  // pass back through libxml2.
  template <class Step>
  void Guarded(Step step) noexcept {
    if (failure_ != nullptr) return;
    try {
      if (++events_ % kEventsPerClockCheck == 0) CheckDeadline();
      step();
    } catch (...) {
      failure_ = std::current_exception();
      xmlStopParser(context_);
    }
  }

  void CheckDeadline() const {
    if (limits_.stop.stop_requested()) throw AbandonedFailure();
    if (std::chrono::steady_clock::now() > limits_.deadline) {
      throw ExchangeFailure(FailureKind::TimedOut,
                            "the reply timeout ran out while the reply was parsed");
    }
  }

  // libxml2 holds back a start tag until its end has come, so what is pending after a slice
  // is the start tag being read.
  void CheckPendingStartTag() const {
    const xmlParserInput* input = context_->input;
    if (input == nullptr || input->cur == nullptr) return;
    const auto pending = static_cast<std::size_t>(input->end - input->cur);
    if (pending > kMaxStartTagBytes && input->cur[0] == '<' && input->cur[1] != '/' &&
        input->cur[1] != '!' && input->cur[1] != '?') {
      throw ExchangeFailure(FailureKind::TooLarge,
                            "the reply has a start tag over " + SizeText(kMaxStartTagBytes));
    }
  }

  // Every element's declarations count, inside the body or not.
  void OpenTag(std::size_t namespaces) {
    openTags_.push_back(OpenTagFacts{namespaces, StartTagLine()});
    namespacesInScope_ += namespaces;
    if (namespacesInScope_ > kMaxNamespacesInScope) {
      throw ExchangeFailure(FailureKind::TooLarge, "the reply declares over " +
                                                       std::to_string(kMaxNamespacesInScope) +
                                                       " namespaces at once");
    }
  }

  void CloseTag() {
    namespacesInScope_ -= openTags_.back().namespaces;
    openTags_.pop_back();
  }

  std::optional<int> InnermostTagLine() const {
    if (openTags_.empty()) return std::nullopt;
    return openTags_.back().line;
  }

  // The line a start tag began on. libxml2 reports the tag at its end, and the tag's own
  // line breaks are counted back only when the line moved since the last start tag.
  int StartTagLine() {
    const xmlParserInput* input = context_->input;
    if (input == nullptr) return 0;
    int line = input->line;
    if (line != lastStartTagLine_ && input->cur != nullptr && input->base != nullptr) {
      for (const xmlChar* at = input->cur; at > input->base && *at != '<'; --at) {
        if (*at == '\n') --line;
      }
    }
    lastStartTagLine_ = input->line;
    return line;
  }

  void StartElement(const xmlChar* name) {
    if (open_.empty()) {
      if (!bodySeen_ && IsSBody(name)) {
        bodySeen_ = true;
        open_.push_back(OpenElement{pending_.size()});
      }
      return;
    }
    if (leaf_) OpenLeaf();
    open_.back().hasElementChild = true;
    EndTextRun();
    if (open_.size() == kListDepth && limits_.maxListEntries &&
        pending_.size() - open_.back().childrenBegin >= *limits_.maxListEntries) {
      ThrowOverListBound(*limits_.maxListEntries);
    }
    Push(Node{});  // the element's place among its siblings, filled in at its end
    leaf_ = Leaf{};
  }

  void EndElement() {
    if (leaf_) {
      pending_.back() = leaf_->hasText ? leaf_->text : Node{};
      leaf_.reset();
      return;
    }
    if (open_.empty()) return;
    EndTextRun();
    const OpenElement element = open_.back();
    open_.pop_back();

    // Text before the first element sibling was kept while it could still be a leaf's data.
    Node* const children = pending_.data() + element.childrenBegin;
    Node* end = pending_.data() + pending_.size();
    if (element.hasElementChild && element.textChildren > 0) {
      end = std::remove_if(children, end, [&](const Node& child) {
        return child.kind == Kind::kText && IsWhitespaceOnly(document_.TextOf(child));
      });
    }
    const auto count = static_cast<std::size_t>(end - children);
    if (count > ReplyDocument::kMaxNodeSize) throw TooLarge();

    Node filled{.begin = 0, .size = static_cast<std::uint32_t>(count), .kind = Kind::kElement};
    if (count == 1 && children->kind == Kind::kText) {
      filled = Node{.begin = children->begin, .size = children->size, .kind = Kind::kTextLeaf};
    } else if (count > 0) {
      FlatArray<Node>& nodes = document_.nodes_;
      if (nodes.size() > UINT32_MAX - count) throw TooLarge();
      MakeRoom(nodes, nodes.size() + count);
      filled.begin = static_cast<std::uint32_t>(nodes.size());
      nodes.Append(children, count);
    }
    pending_.Shrink(element.childrenBegin);
    if (open_.empty()) {
      document_.body_ = filled;
    } else {
      pending_.back() = filled;
    }
  }

  // Text, CDATA and markup. Consecutive pieces of text (or of CDATA) make one node, as
  // references split them.
  void AddValue(Kind kind, const char* text, std::size_t length) {
    if (open_.empty()) return;
    if (leaf_) OpenLeaf();
    if (kind != Kind::kText) EndTextRun();
    const bool continues = pending_.size() > open_.back().childrenBegin &&
                           pending_.back().kind == kind && kind != Kind::kMarkup;
    if (!continues) {
      Push(Node{.begin = TextEnd(), .size = 0, .kind = kind});
      if (kind == Kind::kText) ++open_.back().textChildren;
    }
    AppendText(pending_.back(), text, length);
  }

  // Where the next text starts in the text block.
  std::uint32_t TextEnd() const {
    if (document_.text_.size() > UINT32_MAX) throw TooLarge();
    return static_cast<std::uint32_t>(document_.text_.size());
  }

  // A piece of text joins the run that the node holds.
  void AppendText(Node& node, const char* text, std::size_t length) {
    FlatArray<char>& texts = document_.text_;
    if (length > ReplyDocument::kMaxNodeSize - node.size || length > UINT32_MAX - texts.size()) {
      throw TooLarge();
    }
    MakeRoom(texts, texts.size() + length);
    texts.Append(text, length);
    node.size = static_cast<std::uint32_t>(node.size + length);
  }

  // Most elements hold one text or nothing. Until one holds more, it stays a leaf: its text
  // goes straight into the text block, and it never becomes an open element with children.
  struct Leaf {
    bool hasText = false;
    Node text{.begin = 0, .size = 0, .kind = Kind::kTextLeaf};
  };

  void AddLeafText(const char* text, std::size_t length) {
    if (!leaf_->hasText) {
      leaf_->text.begin = TextEnd();
      leaf_->hasText = true;
    }
    AppendText(leaf_->text, text, length);
  }

  // A leaf given anything but text opens as an element, its text the first child.
  void OpenLeaf() {
    const Leaf leaf = *leaf_;
    leaf_.reset();
    open_.push_back(OpenElement{pending_.size()});
    if (leaf.hasText) {
      Push(Node{.begin = leaf.text.begin, .size = leaf.text.size, .kind = Kind::kText});
      ++open_.back().textChildren;
    }
  }

  // Whitespace-only text beside an element sibling is indentation: it goes as soon as it
  // ends. It is the latest text, so its bytes go too.
  void EndTextRun() {
    OpenElement& parent = open_.back();
    if (!parent.hasElementChild || pending_.size() == parent.childrenBegin) return;
    const Node& last = pending_.back();
    if (last.kind != Kind::kText || !IsWhitespaceOnly(document_.TextOf(last))) return;
    document_.text_.Shrink(last.begin);
    pending_.Shrink(pending_.size() - 1);
    --parent.textChildren;
  }

  void Push(const Node& node) {
    MakeRoom(pending_, pending_.size() + 1);
    pending_.PushBack(node);
  }

  // Grows a block by half again, within the memory the reply may take; a block of a
  // megabyte or more by an eighth, since realloc moves its pages rather than copying them
  // and the slack of the last step stays for the reply's whole life.
  template <class T>
  void MakeRoom(FlatArray<T>& array, std::size_t needed) {
    if (needed > array.capacity()) Grow(array, needed);
  }

  // Out of line, so that where there is room, as there nearly always is, it costs a compare.
  template <class T>
  [[gnu::noinline]] void Grow(FlatArray<T>& array, std::size_t needed) {
    constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;
    const std::size_t step = array.SizeInBytes() >= kLargeBlockBytes ? array.capacity() / 8 : array.capacity() / 2;
    const std::size_t grown = std::max({needed, array.capacity() + step, std::size_t{32}});
    const std::size_t others = MemoryInUse() - array.SizeInBytes();
    if (others > limits_.maxMemory || grown > (limits_.maxMemory - others) / sizeof(T)) {
      throw ExchangeFailure(
          FailureKind::TooLarge,
          "the reply would take over " + SizeText(limits_.maxMemory) + " of memory once parsed");
    }
    array.Reserve(grown);
  }

  std::size_t MemoryInUse() const {
    return document_.nodes_.SizeInBytes() + document_.text_.SizeInBytes() + pending_.SizeInBytes();
  }

  static ExchangeFailure TooLarge() {
    return ExchangeFailure(FailureKind::TooLarge, "the reply is too large to read");
  }

  ReplyDocument document_;
  const ReplyLimits& limits_;
  xmlParserCtxt* context_;
  std::uint64_t expectedBytes_;
  std::array<char, 4> head_{};
  std::size_t headBytes_ = 0;
  bool started_ = false;
  std::exception_ptr failure_;
  unsigned events_ = 0;
  bool bodySeen_ = false;
  bool documentEnded_ = false;
  struct OpenTagFacts {
    std::size_t namespaces;  // declared by the element
    int line;                // where its start tag began
  };
  std::vector<OpenTagFacts> openTags_;  // every open element, outermost first
  std::size_t namespacesInScope_ = 0;
  int lastStartTagLine_ = 1;
  std::vector<OpenElement> open_;  // from the body element down to the innermost non-leaf
  std::optional<Leaf> leaf_;       // the current element, below open_, while it is a leaf
  FlatArray<Node> pending_;        // the children of the open elements, in document order
};

namespace {

// libxml2 makes its global tables on first use, and two threads doing that at once make two
// (one of them lost): they are made once here, by whichever thread makes the first parser.
void InitialiseLibxml2Once() {
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  static_cast<void>(initialised);
}

}  // namespace

ReplyParser::ReplyParser() : context_((InitialiseLibxml2Once(), xmlNewParserCtxt())) {
  if (context_ == nullptr) throw std::bad_alloc();
  *context_->sax = ReplyTreeBuilder::Handler();
}

ReplyParser::~ReplyParser() { xmlFreeParserCtxt(context_); }

bool ReplyParser::WorthKeeping() const {
  // The service's replies use a few dozen names, nest a few levels and carry few attributes.
  constexpr int kNames = 256;
  constexpr int kTableSlots = 64;
  const xmlParserCtxt& context = *context_;
  return xmlDictSize(context.dict) <= kNames && context.nameMax <= kTableSlots &&
         context.spaceMax <= kTableSlots && context.nsMax <= kTableSlots && context.maxatts <= 4 * kTableSlots;
}

ReplyReading::ReplyReading(ReplyParsers* parsers, const ReplyLimits& limits)
    : parsers_(parsers), parser_(parsers != nullptr ? parsers->Take() : std::make_unique<ReplyParser>()), limits_(limits) {}

// The parser keeps nothing of one reply for the next. One that was never given a byte (the
// call failed before its reply) is as it was taken, and goes back.
ReplyReading::~ReplyReading() {
  if (!parser_) return;
  xmlCtxtReset(parser_->Context());
  xmlCtxtResetLastError(parser_->Context());
  if (parsers_ != nullptr && (!builder_ || !builder_->Started())) parsers_->GiveBack(std::move(parser_));
}

void ReplyReading::Begin(std::optional<std::uint64_t> length) {
  builder_ = std::make_unique<ReplyTreeBuilder>(parser_->Context(), limits_, length);
}

void ReplyReading::Write(std::string_view bytes) {
  if (!builder_) Begin(std::nullopt);
  builder_->Write(bytes);
}

ReplyDocument ReplyReading::Finish() {
  if (!builder_) Begin(std::nullopt);
  ReplyDocument document = builder_->End();
  builder_.reset();
  xmlCtxtReset(parser_->Context());
  xmlCtxtResetLastError(parser_->Context());
  if (parsers_ != nullptr) parsers_->GiveBack(std::move(parser_));
  parser_.reset();
  return document;
}

ReplyDocument ReplyDocument::Parse(std::string_view bytes, const ReplyLimits& limits) {
  return ReplyReading::ReadWhole(bytes, nullptr, limits);
}

}  // namespace sms
