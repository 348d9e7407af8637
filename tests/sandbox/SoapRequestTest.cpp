/*
 * Checks how the body of a SOAP call is turned into an operation name and typed parameters. Errors
 * show up in two stages. Parse throws SoapFault when the document or its envelope is unacceptable;
 * the readers Text, Int, Bool and Strings throw it later, when a parameter asked for is missing or
 * can't be converted. Most requests are built with the same envelope helper as the endpoint's
 * tests, and hand-written ones cover what that helper doesn't produce.
 */
#include "SoapRequest.h"

#include <gtest/gtest.h>

#include "BuildValues.h"
#include "WireHelpers.h"

namespace sandbox {
namespace {

using testing::ClientEnvelope;

TEST(SoapRequest, ReadsTheClientsEnvelope) {
  const SoapRequest request =
      SoapRequest::Parse(ClientEnvelope("GetCredit", "<userName>u1</userName><password>p1 &amp; &lt;2&gt;</password>"));
  EXPECT_EQ(request.Operation(), "GetCredit");
  EXPECT_EQ(request.Text("userName"), "u1");
  // The character references are decoded once, so the password compares equal to what the user
  // typed.
  EXPECT_EQ(request.Text("password"), "p1 & <2>");
}

// Prefixes are free in XML and only the namespace counts, so this document uses others than the
// client does and puts userName last.
TEST(SoapRequest, ReadsParametersByNameWhateverTheirOrderAndPrefix) {
  const SoapRequest request = SoapRequest::Parse(
      "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Header/><e:Body>\n"
      "  <t:SendBatchSms xmlns:t=\"" + std::string(build_values::kServiceNamespace) + "\">\n"
      "    <t:isFlash> true </t:isFlash>\n"
      "    <t:toNumbers xmlns:x=\"" + build_values::kArraysNamespace + "\">"
      "<x:string>0912</x:string><x:string></x:string><x:string>0912</x:string></t:toNumbers>\n"
      "    <other xmlns=\"urn:elsewhere\">ignored</other>\n"
      "    <t:userName>u1</t:userName>\n"
      "  </t:SendBatchSms></e:Body></e:Envelope>");
  EXPECT_EQ(request.Operation(), "SendBatchSms");
  EXPECT_TRUE(request.Bool("isFlash"));
  // Repeated and empty items are kept, in document order. Dropping them here would hide from the
  // service what the client really sent.
  EXPECT_EQ(request.Strings("toNumbers"), (std::vector<std::string>{"0912", "", "0912"}));
  EXPECT_EQ(request.Text("userName"), "u1");
  // An element of a foreign namespace isn't a parameter, even as a child of the operation, so
  // asking for it is like asking for a missing one.
  EXPECT_THROW(request.Text("other"), SoapFault);
}

// A parameter that is present but empty reads as an empty string or list. Only an absent one is a
// fault, which MissingParameterIsAFault covers.
TEST(SoapRequest, EmptyArrayAndEmptyTextAreNotMissing) {
  const SoapRequest request = SoapRequest::Parse(ClientEnvelope(
      "GetMessages",
      "<userName></userName><fromNumbers xmlns:a=\"" + std::string(build_values::kArraysNamespace) + "\">"
      "</fromNumbers><batchSmsId/>"));
  EXPECT_EQ(request.Text("userName"), "");
  EXPECT_TRUE(request.Strings("fromNumbers").empty());
  EXPECT_EQ(request.Text("batchSmsId"), "");
}

struct NumberCase {
  const char* name;
  const char* text;
  bool valid;
  // Used only when valid is true; the refused rows hold 0 as a filler.
  std::int32_t value;
};

void PrintTo(const NumberCase& row, std::ostream* out) { *out << row.name; }

class SoapRequestInt : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SoapRequestInt, ReadsSchemaInts) {
  // Parsing happens outside the assertion, so a bad number must get through Parse and fail only
  // when it is read as an int.
  const SoapRequest request = SoapRequest::Parse(
      ClientEnvelope("GetBatchDelivery", std::string("<batchSmsId>") + GetParam().text + "</batchSmsId>"));
  if (GetParam().valid) {
    EXPECT_EQ(request.Int("batchSmsId"), GetParam().value);
  } else {
    EXPECT_THROW(request.Int("batchSmsId"), SoapFault);
  }
}

// The range is that of a 32-bit int: -2147483648 is the smallest value accepted, and 2147483648 is
// one more than the largest. TwoSigns catches a reader that skips a plus sign and then hands -5 to
// a number parser.
INSTANTIATE_TEST_SUITE_P(Texts, SoapRequestInt,
                         ::testing::Values(NumberCase{"Plain", "987", true, 987},
                                           NumberCase{"SurroundingSpaces", " 15 ", true, 15},
                                           NumberCase{"Smallest", "-2147483648", true, INT32_MIN},
                                           NumberCase{"PlusSign", "+5", true, 5},
                                           NumberCase{"BeyondTheLargest", "2147483648", false, 0},
                                           NumberCase{"Fraction", "1.5", false, 0},
                                           NumberCase{"TwoSigns", "+-5", false, 0},
                                           NumberCase{"Empty", "", false, 0},
                                           NumberCase{"TrailingLetter", "12a", false, 0}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// The endpoint's tests have a different struct of the same name; the unnamed namespaces keep the
// two apart if both files are linked into one program.
struct FaultCase {
  const char* name;
  std::string body;
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

class SoapRequestFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SoapRequestFault, IsRefused) { EXPECT_THROW(SoapRequest::Parse(GetParam().body), SoapFault); }

// Most rows are well-formed XML and are refused for what they mean, such as a SOAP 1.2 envelope or
// an operation in another namespace. In the last row &b; stands for four times &a;, so 40 letters;
// deeper nesting multiplies in the same way, and a document that declares entities is refused
// altogether.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SoapRequestFault,
    ::testing::Values(
        FaultCase{"NotWellFormed", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"},
        FaultCase{"Empty", ""},
        FaultCase{"Soap12Envelope",
                  "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>"
                  "<GetCredit xmlns=\"" + std::string(build_values::kServiceNamespace) + "\"/></e:Body></e:Envelope>"},
        FaultCase{"NoBody", "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"/>"},
        FaultCase{"OperationInAnotherNamespace",
                  "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                  "<GetCredit xmlns=\"urn:other\"/></e:Body></e:Envelope>"},
        FaultCase{"DocumentTypeWithEntities",
                  "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                  "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                  "<GetCredit xmlns=\"" + std::string(build_values::kServiceNamespace) +
                      "\"><userName>&b;</userName></GetCredit>"
                  "</e:Body></e:Envelope>"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Parse accepts the request although GetCredit needs a password. The absence is noticed by the
// reader that asks for the parameter, whichever type it reads.
TEST(SoapRequest, MissingParameterIsAFault) {
  const SoapRequest request = SoapRequest::Parse(ClientEnvelope("GetCredit", "<userName>u1</userName>"));
  EXPECT_THROW(request.Text("password"), SoapFault);
  EXPECT_THROW(request.Bool("isRead"), SoapFault);
  EXPECT_THROW(request.Strings("toNumbers"), SoapFault);
}

}  // namespace
}  // namespace sandbox
