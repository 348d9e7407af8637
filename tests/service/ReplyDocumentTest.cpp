// Parsing a reply and reading it by child path from its "s:Body" element.
#include "ReplyDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

#include "ExchangeFailure.h"
#include "ScriptedServer.h"

namespace sms {
namespace {

using Path = std::vector<std::size_t>;
using testing::SoapEnvelopeOf;

// ChildPath is an initializer list, so a path kept in a table is spelled out here.
template <typename Read>
auto ReadAt(Read read, const ReplyDocument& reply, const Path& p) {
  // A braced list has its length fixed when compiled, so each path length needs its own call. The
  // list's storage lasts only for that call, so what read returns must not refer to the path.
  switch (p.size()) {
    case 0: return read(reply, {});
    case 1: return read(reply, {p[0]});
    case 2: return read(reply, {p[0], p[1]});
    case 3: return read(reply, {p[0], p[1], p[2]});
    case 4: return read(reply, {p[0], p[1], p[2], p[3]});
  }
  // This is deliberately not an ExchangeFailure, so a table row with too long a path fails its
  // test instead of satisfying EXPECT_THROW.
  throw std::logic_error("paths in these tests are at most four long");
}

// The parameter is spelled ChildPath because a braced list such as {p[0], p[1]} converts to a
// named type but cannot be deduced for an auto one.
constexpr auto kValueAt = [](const ReplyDocument& r, ChildPath p) { return ValueAt(r, p); };
constexpr auto kCountAt = [](const ReplyDocument& r, ChildPath p) { return CountAt(r, p); };
constexpr auto kHasChildrenAt = [](const ReplyDocument& r, ChildPath p) { return HasChildrenAt(r, p); };

// The two results are separate because they can differ for one node: a text node has a count of 0,
// yet asking for its value fails.
struct ReadCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name. A friend
  // function is no data member, so the rows' brace initialisation still runs name, document, path,
  // value, count.
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
  std::string document;
  Path path;
  std::optional<std::string> value;  // nullopt: ValueAt fails
  std::optional<std::size_t> count;  // nullopt: CountAt and HasChildrenAt fail
};

class ChildPathReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ChildPathReads, ReadTheNodeThePathReaches) {
  const ReadCase& c = GetParam();
  // The parse stands outside the assertions, so a document that fails to parse fails the test.
  // Rows that expect nullopt therefore show a refused read of a parsed reply, not a refused reply.
  const ReplyDocument reply = ReplyDocument::Parse(c.document);
  if (c.value) {
    EXPECT_EQ(ReadAt(kValueAt, reply, c.path), *c.value);
  } else {
    EXPECT_THROW(ReadAt(kValueAt, reply, c.path), ExchangeFailure);
  }
  if (c.count) {
    EXPECT_EQ(ReadAt(kCountAt, reply, c.path), *c.count);
    // HasChildrenAt must agree with CountAt on every row, and below it must fail on the same
    // paths.
    EXPECT_EQ(ReadAt(kHasChildrenAt, reply, c.path), *c.count > 0);
  } else {
    EXPECT_THROW(ReadAt(kCountAt, reply, c.path), ExchangeFailure);
    EXPECT_THROW(ReadAt(kHasChildrenAt, reply, c.path), ExchangeFailure);
  }
}

// Paths start below s:Body: r is {0}, v is {0, 0}, its text 42 is {0, 0, 0} and w is {0, 1}.
const std::string kTwoValues = SoapEnvelopeOf("<r><v>42</v><w>abc</w></r>");

// A value is the first child node's own text: "" for an element, the content for a comment or
// processing instruction, and a failure when there is no child. Comments and instructions take up
// positions; whitespace does so only in an element without element children. So <v> <!--c--></v>
// has two nodes and reads " ", while <v> <!--c--> <x/> </v> also has two, the comment and x, and
// reads "c". The body is matched by the literal name s:Body, whatever the prefix is bound to, and
// the first in document order wins, even inside a header.
INSTANTIATE_TEST_SUITE_P(
    Table, ChildPathReads,
    ::testing::Values(
        ReadCase{"FirstValue", kTwoValues, {0, 0}, "42", 1},
        ReadCase{"SecondValue", kTwoValues, {0, 1}, "abc", 1},
        ReadCase{"ResponseElement", kTwoValues, {0}, "", 2},
        ReadCase{"BodyItself", kTwoValues, {}, "", 1},
        ReadCase{"TextNodeHasNoChildren", kTwoValues, {0, 0, 0}, std::nullopt, 0},
        ReadCase{"PositionPastTheEnd", kTwoValues, {0, 2}, std::nullopt, std::nullopt},
        ReadCase{"GoingOnFromNoNode", kTwoValues, {0, 5, 0}, std::nullopt, std::nullopt},
        ReadCase{"BelowATextNode", kTwoValues, {0, 0, 0, 0}, std::nullopt, std::nullopt},
        ReadCase{"EmptyElement", SoapEnvelopeOf("<r><v/></r>"), {0, 0}, std::nullopt, 0},
        ReadCase{"EmptyElementWithEndTag", SoapEnvelopeOf("<r><v></v></r>"), {0, 0}, std::nullopt, 0},
        ReadCase{"NilElement",
                 SoapEnvelopeOf(R"(<r xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><v i:nil="true"/></r>)"),
                 {0, 0}, std::nullopt, 0},
        ReadCase{"ElementChildReadsEmpty", SoapEnvelopeOf("<r><v><x>5</x></v></r>"), {0, 0}, "", 1},
        ReadCase{"CommentChildCountsAndReadsItsText", SoapEnvelopeOf("<r><v><!--note--></v></r>"),
                 {0, 0}, "note", 1},
        ReadCase{"CommentShiftsPositions", SoapEnvelopeOf("<r><!--c--><v>1</v></r>"), {0, 1}, "1", 1},
        ReadCase{"ProcessingInstructionCounts", SoapEnvelopeOf("<r><?pi data?><v>1</v></r>"),
                 {0}, "data", 2},
        ReadCase{"CData", SoapEnvelopeOf("<r><v><![CDATA[a<b & c]]></v></r>"), {0, 0}, "a<b & c", 1},
        ReadCase{"ReferencesReplaced", SoapEnvelopeOf("<r><v>a&lt;b &amp; c&gt; &#1587;&#x644;</v></r>"),
                 {0, 0}, "a<b & c> سل", 1},
        ReadCase{"PersianText", SoapEnvelopeOf("<r><v>سلام</v></r>"), {0, 0}, "سلام", 1},
        ReadCase{"IndentationIsNoNode",
                 SoapEnvelopeOf("\n  <r>\n    <v> 1 </v>\n\t<w>2</w>\r\n  </r>\n"), {0, 1}, "2", 1},
        ReadCase{"TextWithSpacesKeepsThem", SoapEnvelopeOf("<r>\n  <v> 1 </v>\n</r>"), {0, 0}, " 1 ", 1},
        ReadCase{"WhitespaceOnlyValueIsData", SoapEnvelopeOf("<r><a>  </a></r>"), {0, 0}, "  ", 1},
        ReadCase{"WhitespaceOnlyValueOfTabsAndLineBreaks", SoapEnvelopeOf("<r><a>\t\n </a></r>"),
                 {0, 0}, "\t\n ", 1},
        ReadCase{"LeafWhitespaceBesideACommentIsKept", SoapEnvelopeOf("<r><v> <!--c--></v></r>"),
                 {0, 0}, " ", 2},
        ReadCase{"WhitespaceBesideAnElementGoesAfterAComment",
                 SoapEnvelopeOf("<r><v> <!--c--> <x/> </v></r>"), {0, 0}, "c", 2},
        ReadCase{"MixedContentKeepsItsTexts", SoapEnvelopeOf("<r><v>a<x/>b</v></r>"), {0, 0}, "a", 3},
        ReadCase{"TextAfterAnElementSibling", SoapEnvelopeOf("<r><v><x/>b</v></r>"), {0, 0, 1},
                 std::nullopt, 0},
        ReadCase{"AdjacentCDataSectionsAreOneNode",
                 SoapEnvelopeOf("<r><v><![CDATA[a]]><![CDATA[b]]></v></r>"), {0, 0}, "ab", 1},
        ReadCase{"TextThenCDataAreTwoNodes", SoapEnvelopeOf("<r><v>a<![CDATA[b]]></v></r>"), {0, 0},
                 "a", 2},
        ReadCase{"UndeclaredSPrefix", "<s:Envelope><s:Body><r><v>7</v></r></s:Body></s:Envelope>",
                 {0, 0}, "7", 1},
        ReadCase{"SPrefixBoundToAnotherNamespace",
                 R"(<s:Envelope xmlns:s="urn:not-soap"><s:Body><r><v>7</v></r></s:Body></s:Envelope>)",
                 {0, 0}, "7", 1},
        ReadCase{"FirstSBodyInDocumentOrder",
                 R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/" xmlns:s="urn:x">)"
                 R"(<e:Header><s:Body><r><v>first</v></r></s:Body></e:Header>)"
                 R"(<s:Body><r><v>second</v></r></s:Body></e:Envelope>)",
                 {0, 0}, "first", 1},
        ReadCase{"OtherEnvelopePrefixHasNoBody",
                 R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                 R"(<soap:Body><r><v>1</v></r></soap:Body></soap:Envelope>)",
                 {0, 0}, std::nullopt, std::nullopt},
        ReadCase{"DefaultNamespaceBodyIsNotSBody",
                 R"(<Envelope xmlns="http://schemas.xmlsoap.org/soap/envelope/"><Body><r>1</r></Body></Envelope>)",
                 {0}, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-16 bytes of an ASCII-and-BMP UTF-8 text, with a byte-order mark.
std::string Utf16WithBom(const std::string& utf8, bool bigEndian) {
  // The mark is U+FEFF written in the chosen byte order, and each call writes one, so a caller
  // that joins two results must cut the second's.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the sequence. Four-byte sequences are not handled, so the
    // text must stay within the BMP, and it must be complete, since the bytes that follow the lead
    // are read without a bounds check.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    // The mask drops the length bits of the lead byte, and each further byte adds six bits. For D8
    // B3, 0xD8 & 0x1F is 0x18, shifted to 0x600, and 0xB3 adds 0x33, which gives U+0633.
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    const char high = static_cast<char>(code >> 8), low = static_cast<char>(code & 0xFF);
    // The braces build a string of exactly two characters, so the zero high byte of an ASCII
    // character is kept. U+0633 becomes 33 06 in little endian and 06 33 in big endian.
    out += bigEndian ? std::string{high, low} : std::string{low, high};
    i += length;
  }
  return out;
}

TEST(ReplyDocumentEncoding, ReadsUtf16ByItsByteOrderMark) {
  const std::string document =
      R"(<?xml version="1.0" encoding="UTF-16"?>)" + SoapEnvelopeOf("<r><v>سلام 42</v></r>");
  for (bool bigEndian : {false, true}) {
    const ReplyDocument reply = ReplyDocument::Parse(Utf16WithBom(document, bigEndian));
    // The expected literal is UTF-8: values come out in that encoding whatever the reply was sent
    // in.
    EXPECT_EQ(ValueAt(reply, {0, 0}), "سلام 42") << (bigEndian ? "big endian" : "little endian");
  }
}

// The parser gives up at a byte sequence its decoder refuses, here after the whole envelope.
TEST(ReplyDocumentEncoding, ABadSequenceAfterTheEnvelopeStillFails) {
  // The filler comment puts about 200,000 bytes between the envelope's end and the bad sequence,
  // so a reader content with a closed envelope would miss it. The explicit length 2 keeps the zero
  // byte of the surrogate, and substr(2) drops the second byte-order mark, which would otherwise
  // stand between the surrogate and the next character.
  const std::string document =
      Utf16WithBom(R"(<?xml version="1.0" encoding="UTF-16"?>)" + SoapEnvelopeOf("<r><v>1</v></r>") +
                       "<!--" + std::string(100'000, 'x') + "-->",
                   false) +
      std::string("\x00\xD8", 2) +  // a high surrogate with no low one after it
      Utf16WithBom("<!---->", false).substr(2);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(ReplyDocument::Parse(document), ExchangeFailure);
  // libxml2 prints errors to stderr unless told otherwise, so this checks that the failure is
  // reported by the exception alone. The capture has to start before the parse.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The byte E9 is é in ISO-8859-1. Read as UTF-8 it would open a three-byte sequence that the
// following "<" breaks, so the value is reached only if the declaration is obeyed.
TEST(ReplyDocumentEncoding, TakesTheEncodingFromTheDeclaration) {
  const std::string document = R"(<?xml version="1.0" encoding="ISO-8859-1"?>)" +
                               SoapEnvelopeOf("<r><v>caf\xE9</v></r>");
  EXPECT_EQ(ValueAt(ReplyDocument::Parse(document), {0, 0}), "caf\u00E9");
}

// These rows ask only that the parse fails; the wording of a failure is checked by the DetailCase
// rows.
struct RefusedCase {
  const char* name;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
  std::string document;
};

class RefusedReplies : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedReplies, FailToParse) {
  EXPECT_THROW(ReplyDocument::Parse(GetParam().document), ExchangeFailure);
}

// The truncated row loses its last five characters, which leaves the envelope's end tag open. nbsp
// is an HTML entity and not one of XML's five predefined ones. The row with a bare document type
// shows that the declaration itself is refused, even when no entity is declared or used.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedReplies,
    ::testing::Values(
        RefusedCase{"Empty", ""}, RefusedCase{"PlainText", "credit: 12"},
        RefusedCase{"UnclosedElement", SoapEnvelopeOf("<r><v>1</r>")},
        RefusedCase{"TruncatedDocument",
                    SoapEnvelopeOf("<r>1</r>").substr(0, SoapEnvelopeOf("<r>1</r>").size() - 5)},
        RefusedCase{"TwoRootElements", SoapEnvelopeOf("<r/>") + "<x/>"},
        RefusedCase{"UndefinedEntity", SoapEnvelopeOf("<r>&nbsp;</r>")},
        RefusedCase{"DocumentTypeWithEntities",
                    R"(<!DOCTYPE s:Envelope [<!ENTITY big "aaaaaaaaaa">]>)" +
                        SoapEnvelopeOf("<r><v>&big;</v></r>")},
        RefusedCase{"DocumentTypeAlone", "<!DOCTYPE s:Envelope>" + SoapEnvelopeOf("<r><v>1</v></r>")},
        RefusedCase{"ExternalEntity",
                    R"(<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM "file:///etc/hostname">]>)" +
                        SoapEnvelopeOf("<r><v>&x;</v></r>")}),
    [](const auto& info) { return std::string(info.param.name); });

// The one-line details that reach the failure report.
struct DetailCase {
  const char* name;
  friend void PrintTo(const DetailCase& c, std::ostream* out) { *out << c.name; }
  std::string document;
  // This is the whole text of what(), compared exactly, line numbers included.
  std::string detail;
};

class RefusalDetails : public ::testing::TestWithParam<DetailCase> {};

TEST_P(RefusalDetails, SayWhyInOneLine) {
  try {
    ReplyDocument::Parse(GetParam().document);
    // Without this, a document that was wrongly accepted would leave the test with no assertion
    // run, and it would pass.
    ADD_FAILURE() << "the reply was read";
  } catch (const ExchangeFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), GetParam().detail);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalDetails,
    ::testing::Values(
        DetailCase{"Empty", "", "the reply is empty"},
        DetailCase{"MismatchedTag", "<a>\n<b>\n</a>",
                   "the reply is not XML (line 3: Opening and ending tag mismatch: b line 2 and a)"},
        // The line is where the open element's start tag began, whatever lines it spans.
        DetailCase{"MismatchedTagAfterAStartTagOfThreeLines", "<a>\n<p:b\n x='1\n2'\n>\n</a>",
                   "the reply is not XML (line 6: Opening and ending tag mismatch: p:b line 2 and a)"},
        DetailCase{"MismatchedTagOnTheFirstLine", "<a><b>x</c></a>",
                   "the reply is not XML (line 1: Opening and ending tag mismatch: b line 1 and c)"},
        DetailCase{"UndecodableBytesBesideANamespace",
                   "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'>\n<s:Body>\xff</s:Body>",
                   "the reply is not XML (line 2: Input is not proper UTF-8, indicate encoding ! Bytes: 0xFF "
                   "0x3C 0x2F 0x73)"},
        DetailCase{"PlainText", "credit: 12", "the reply is not XML (line 1: Document is empty)"},
        DetailCase{"DocumentType", "<!DOCTYPE s:Envelope>" + SoapEnvelopeOf("<r/>"),
                   "the reply carries a document type declaration"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply of many small elements, as a hostile service could send.
std::string ManyElements(std::size_t count) {
  std::string elements;
  // Each round adds two nodes, an element and its text, from 8 bytes of markup, and reuses one
  // name.
  for (std::size_t i = 0; i < count; ++i) elements += "<v>1</v>";
  return SoapEnvelopeOf("<r>" + elements + "</r>");
}

// Success gives "read", so one string comparison tells a completed parse from each kind of
// refusal. Exceptions of other types pass through and fail the test.
std::string DetailOf(const std::string& document, const ReplyLimits& limits) {
  try {
    ReplyDocument::Parse(document, limits);
  } catch (const ExchangeFailure& failure) {
    return failure.what();
  }
  return "read";
}

// The same document is parsed under both bounds, so only the bound can account for the different
// results.
TEST(ReplyLimits, ABoundedReplyIsReadBelowTheBoundAndRefusedAboveIt) {
  const std::string document = ManyElements(10'000);
  EXPECT_EQ(DetailOf(document, {.maxMemory = 1024 * 1024}), "read");
  EXPECT_EQ(DetailOf(document, {.maxMemory = 64 * 1024}),
            "the reply would take over 64 KiB of memory once parsed");
}

TEST(ReplyLimits, RecordsAnOperationMakesCountAgainstTheSameBound) {
  ReplyDocument reply = ReplyDocument::Parse(ManyElements(100), {.maxMemory = 64 * 1024});
  // This charge is kept: the next one is added to it and to what the parsed reply already takes.
  EXPECT_NO_THROW(reply.Charge(16 * 1024, "records"));
  try {
    // 60 KiB alone would fit under the 64 KiB bound. With the 16 KiB charged before, the sum is at
    // least 76 KiB, so the refusal shows that charges add up.
    reply.Charge(60 * 1024, "100 records");
    ADD_FAILURE() << "the records were allowed";
  } catch (const ExchangeFailure& failure) {
    EXPECT_STREQ(failure.what(), "the reply's 100 records would take over 64 KiB of memory; the request was sent in full");
    // By the time records are made the reply has been read, so the failure must tell the caller
    // that the request had gone out.
    EXPECT_TRUE(failure.requestSentInFull());
  }
}

TEST(ReplyLimits, AParseEndsAtTheDeadline) {
  // A deadline that has passed before the parse starts makes the result independent of the
  // machine's speed. The second check, an hour ahead, shows that merely having a deadline refuses
  // nothing.
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(DetailOf(ManyElements(10), {.deadline = past}),
            "the reply timeout ran out while the reply was parsed");
  EXPECT_EQ(DetailOf(ManyElements(10), {.deadline = std::chrono::steady_clock::now() +
                                                    std::chrono::hours(1)}),
            "read");
}

TEST(ReplyLimits, AStopRequestEndsTheParse) {
  std::stop_source stop;
  // The stop is requested before the parse begins, so no second thread or timing is needed.
  stop.request_stop();
  EXPECT_EQ(DetailOf(ManyElements(10), {.stop = stop.get_token()}), "the call was abandoned");
}

// libxml2 compares a tag's attributes pairwise, so a huge start tag would take minutes.
TEST(ReplyLimits, AHugeStartTagIsRefused) {
  // Each attribute value is a quoted ">", as in a0=">". A measure of the tag that stopped at the
  // first ">" would see only a few bytes, so quotes have to be followed to find the real end.
  const auto elementWith = [](int attributes) {
    std::string element = "<r";
    for (int i = 0; i < attributes; ++i) element += " a" + std::to_string(i) + "=\">\"";
    return SoapEnvelopeOf(element + "/>");
  };
  // 100,000 attributes make a tag of about 1.1 MB, far over the bound, while 2,000 make about 19
  // KB and pass.
  EXPECT_EQ(DetailOf(elementWith(100'000), {}), "the reply has a start tag over 64 KiB");
  EXPECT_EQ(DetailOf(elementWith(2'000), {}), "read");
}

// libxml2 looks a prefix up through every declaration in scope before it reports a tag.
TEST(ReplyLimits, ThousandsOfNamespacesInScopeAreRefused) {
  // The element is left open, so each caller must add the </r>. At 19 bytes or fewer a
  // declaration, 600 of them stay near 11 KB, well under the start tag bound, which therefore
  // cannot be what refuses these replies.
  const auto declaring = [](int count) {
    std::string element = "<r";
    for (int i = 0; i < count; ++i) element += " xmlns:p" + std::to_string(i) + "=\"urn:x\"";
    return element + ">";
  };
  // The inner element declares the same 600 prefixes again, and both sets count: 1,200
  // declarations are in scope at v, over the bound of 1024.
  const std::string nested = declaring(600) + declaring(600) + "<v>1</v></r></r>";
  EXPECT_EQ(DetailOf(SoapEnvelopeOf(nested), {}), "the reply declares over 1024 namespaces at once");
  // The same 1,200 declarations stand side by side here. The first 600 go out of scope at </r>, so
  // the count must fall when an element ends.
  const std::string side = declaring(600) + "</r>" + declaring(600) + "<v>1</v></r>";
  EXPECT_EQ(DetailOf(SoapEnvelopeOf(side), {}), "read");
}

TEST(ReplyDocument, ReadsStayValidAfterTheDocumentIsMoved) {
  ReplyDocument first = ReplyDocument::Parse(SoapEnvelopeOf("<r><v>1</v><v>2</v></r>"));
  // Reading once before the move means that anything a read leaves behind in the document has to
  // hold in the new object too.
  EXPECT_EQ(ValueAt(first, {0, 1}), "2");
  const ReplyDocument moved = std::move(first);
  EXPECT_EQ(ValueAt(moved, {0, 0}), "1");
  EXPECT_EQ(CountAt(moved, {0}), 2u);
}

}  // namespace
}  // namespace sms
