// The request envelope, byte for byte.
#include "SoapEnvelope.h"

#include <gtest/gtest.h>

#include "ServiceFixtures.h"

namespace sms {
namespace {

using testing::RequestEnvelope;

// Sets only the two namespaces; the remaining settings keep their value-initialized or default
// state.
ServiceSettings BuildNamespaces() {
  ServiceSettings settings{};
  settings.serviceNamespace = build_values::kServiceNamespace;
  settings.arraysNamespace = build_values::kArraysNamespace;
  return settings;
}

TEST(EnvelopeText, WritesTheCreditRequestOnOneLineWithTheFourNamespaces) {
  const SoapRequest request{"GetCredit", {TextParameter("userName", "u1"), TextParameter("password", "p1")}};
  EXPECT_EQ(EnvelopeText(request, BuildNamespaces()).Text(),
            R"(<?xml version="1.0" encoding="utf-8"?>)"
            R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
            R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
            R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema")"
            R"( xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/">)"
            "<soap:Body><GetCredit xmlns=\"" + std::string(build_values::kServiceNamespace) + "\">"
            R"(<userName>u1</userName><password>p1</password>)"
            R"(</GetCredit></soap:Body></soap:Envelope>)");
}

struct EnvelopeCase {
  const char* name;
  friend void PrintTo(const EnvelopeCase& c, std::ostream* out) { *out << c.name; }
  std::vector<ParameterElement> parameters;
  // Only what stands inside the operation element; RequestEnvelope supplies the rest.
  std::string expectedElements;
};

class EnvelopeParameters : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeParameters, AreWrittenInOrderWithTheirEncoding) {
  const SoapRequest request{"Op", GetParam().parameters};
  EXPECT_EQ(EnvelopeText(request, BuildNamespaces()).Text(),
            RequestEnvelope("Op", GetParam().expectedElements));
}

// The prefix "a" is declared on the array element itself, and its items use it as a:string. An
// array parameter with another name needs its own opening tag.
const std::string kArrayStart =
    std::string(R"(<toNumbers xmlns:a=")") + build_values::kArraysNamespace + R"(">)";

// Escaping does not look for existing entities: "&amp;" becomes "&amp;amp;", so the receiver gets
// back exactly the text that was passed in. An empty text and an empty array each write an opening
// and a closing tag, while EmptyParameter writes the self-closing form. Nothing is trimmed, sorted
// or merged: spaces, empty items and the repeated "0912" all stay in place.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvelopeParameters,
    ::testing::Values(
        EnvelopeCase{"MarkupCharactersAsEntities", {TextParameter("m", "a<b & c>d")},
                     "<m>a&lt;b &amp; c&gt;d</m>"},
        EnvelopeCase{"AnEntityReferenceIsEscapedAgain", {TextParameter("m", "&amp;")},
                     "<m>&amp;amp;</m>"},
        EnvelopeCase{"QuotesUnchanged", {TextParameter("m", R"(say "hi", it's)")},
                     R"(<m>say "hi", it's</m>)"},
        EnvelopeCase{"PersianTextAsUtf8", {TextParameter("m", "سلام دنیا")},
                     "<m>سلام دنیا</m>"},
        EnvelopeCase{"SpacesKept", {TextParameter("userName", "  u1 ")},
                     "<userName>  u1 </userName>"},
        EnvelopeCase{"EmptyText", {TextParameter("userName", "")}, "<userName></userName>"},
        EnvelopeCase{"Integers",
                     {IntegerParameter("a", 0), IntegerParameter("b", -42),
                      IntegerParameter("c", 2147483647), IntegerParameter("d", -2147483647 - 1)},
                     "<a>0</a><b>-42</b><c>2147483647</c><d>-2147483648</d>"},
        EnvelopeCase{"Booleans", {BooleanParameter("t", true), BooleanParameter("f", false)},
                     "<t>true</t><f>false</f>"},
        EnvelopeCase{"EmptyStringArray", {StringArrayParameter("toNumbers", {})},
                     std::string(kArrayStart) + "</toNumbers>"},
        EnvelopeCase{"StringArrayInOrderWithDuplicates",
                     {StringArrayParameter("toNumbers", {"0912", "0935", "0912"})},
                     std::string(kArrayStart) +
                         "<a:string>0912</a:string><a:string>0935</a:string>"
                         "<a:string>0912</a:string></toNumbers>"},
        EnvelopeCase{"StringArrayItemsEscapedAndEmptyItemKept",
                     {StringArrayParameter("toNumbers", {"", "a&b", "ب"})},
                     std::string(kArrayStart) +
                         "<a:string></a:string><a:string>a&amp;b</a:string>"
                         "<a:string>ب</a:string></toNumbers>"},
        EnvelopeCase{"EmptyElementSelfClosing", {EmptyParameter("batchSmsId")}, "<batchSmsId/>"},
        EnvelopeCase{"NoParameters", {}, ""},
        EnvelopeCase{"MixedKindsKeepTheirOrder",
                     {EmptyParameter("z"), IntegerParameter("y", 7), TextParameter("x", "t"),
                      BooleanParameter("w", true)},
                     "<z/><y>7</y><x>t</x><w>true</w>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnvelopeText, TakesBothNamespacesFromTheSettings) {
  ServiceSettings settings{};
  settings.serviceNamespace = "http://example.org/sms/";
  settings.arraysNamespace = "urn:arrays";
  const SoapRequest request{"Op", {StringArrayParameter("list", {"1"})}};
  const std::string text = EnvelopeText(request, settings).Text();
  EXPECT_NE(text.find(R"(<soap:Body><Op xmlns="http://example.org/sms/"><list xmlns:a="urn:arrays">)"
                      R"(<a:string>1</a:string></list></Op></soap:Body>)"),
            std::string::npos)
      << text;
}

TEST(SoapActionOf, QuotesTheNamespaceContractAndOperation) {
  EXPECT_EQ(SoapActionOf("GetCredit", BuildNamespaces()),
            std::string("\"") + build_values::kServiceNamespace + "ISendService/GetCredit\"");
  ServiceSettings other{};
  other.serviceNamespace = "http://example.org/sms/";
  EXPECT_EQ(SoapActionOf("SendBatchSms", other), R"("http://example.org/sms/ISendService/SendBatchSms")");
}

TEST(EscapeXmlText, ReplacesOnlyTheThreeMarkupCharacters) {
  EXPECT_EQ(EscapeXmlText(""), "");
  // The ampersands of new entities must not be escaped again: replacing "<" first and "&"
  // afterwards in the same text would turn "<" into "&amp;lt;".
  EXPECT_EQ(EscapeXmlText("<<&>>"), "&lt;&lt;&amp;&gt;&gt;");
  // Quotes, tabs, line ends and the bytes of multi-byte characters pass through unchanged.
  EXPECT_EQ(EscapeXmlText("'\"\t\r\nسلام"), "'\"\t\r\nسلام");
}

}  // namespace
}  // namespace sms
