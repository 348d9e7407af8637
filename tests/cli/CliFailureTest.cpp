// How smsdesk-cli ends when the exchange fails, for each way it can fail, against real
// loopback servers: the exit status tells a request that surely did not act (3) from one
// that may have (4), and --json prints an error document in place of the result.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "ScriptedServer.h"
#include "TestCertificates.h"

namespace {

using nlohmann::json;
using sms::testing::HttpReply;
using sms::testing::ScriptedServer;
using sms::testing::ScriptStep;

struct FailureRow {
  const char* name;
  friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
  std::vector<ScriptStep> script;
  const char* kind;
  int exitStatus;
  bool tls = false;  // the server speaks TLS with a certificate nothing here trusts
  std::function<std::string(const ScriptedServer&)> endpoint = {};  // none: the server's URL
};

class CliFailures : public CliHarness, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(CliFailures, ExitByWhetherTheRequestMayHaveActedAndPrintAnErrorDocument) {
  const FailureRow& row = GetParam();
  std::optional<sms::testing::ServerTls> tls;
  if (row.tls) {
    const auto& files = sms::testing::SharedTestCertificates().UnknownIssuer();
    tls = sms::testing::ServerTls{files.certificate, files.key};
  }
  const ScriptedServer server(row.script, tls);
  environment_["SMSDESK_ENDPOINT"] = row.endpoint ? row.endpoint(server) : server.Url();
  Write(".config/smsdesk/smsdesk.conf", "connect-timeout-ms = 2000\nreply-timeout-ms = 300\n");

  const auto result = Cli({"credit", "--json"});
  EXPECT_EQ(result.exitStatus, row.exitStatus) << result.errorOutput;
  ASSERT_TRUE(IsOneErrorLine(result.errorOutput));
  const std::string prefix = "smsdesk-cli: the exchange with the service failed: ";
  ASSERT_TRUE(result.errorOutput.starts_with(prefix)) << result.errorOutput;
  const std::string detail =
      result.errorOutput.substr(prefix.size(), result.errorOutput.size() - prefix.size() - 1);
  EXPECT_EQ(json::parse(result.output, nullptr, false),
            (json{{"command", "credit"},
                  {"accepted", false},
                  {"error",
                   {{"kind", row.kind}, {"detail", detail}, {"maybeSent", row.exitStatus == 4}}}}))
      << result.output;

  // The text run prints nothing on standard output and ends the same way.
  const auto text = Cli({"credit"});
  EXPECT_EQ(text.exitStatus, row.exitStatus);
  EXPECT_EQ(text.output, "");
  EXPECT_EQ(text.errorOutput, result.errorOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFailures,
    ::testing::Values(
        // An empty label: the resolver refuses it without asking any name server.
        FailureRow{"NameLookup", {{HttpReply(200, "")}}, "name-lookup", 3, false,
                   [](const ScriptedServer& server) {
                     return "http://bad..name:" + std::to_string(server.Port()) + "/";
                   }},
        FailureRow{"Refused", {{HttpReply(200, "")}}, "connect", 3, false,
                   [](const ScriptedServer&) {
                     const ScriptedServer closed(std::vector<std::string>{""});
                     return closed.Url();
                   }},
        FailureRow{"ClosedAfterTheRequest", {{""}}, "connect", 4},
        FailureRow{"UntrustedCertificate", {{HttpReply(200, "")}}, "tls", 3, true},
        FailureRow{"NoReplyInTime", {{"", false}}, "timed-out", 4},
        FailureRow{"ErrorStatus", {{HttpReply(500, "")}}, "http-status", 4},
        FailureRow{"NotXml", {{HttpReply(200, "credit=12")}}, "not-service-reply", 4},
        FailureRow{"AnnouncedOverTheSizeCap",
                   {{"HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n", true, false}},
                   "too-large", 4}),
    [](const auto& info) { return std::string(info.param.name); });

class CliSendFailure : public CliHarness {};

// A send that got no reply may have been accepted and charged: sending it again could send
// it twice, and both outputs say so.
TEST_F(CliSendFailure, WithoutAReplyMayHaveBeenSent) {
  const ScriptedServer server({ScriptStep{"", false}});
  environment_["SMSDESK_ENDPOINT"] = server.Url();
  Write(".config/smsdesk/smsdesk.conf", "reply-timeout-ms = 300\n");
  const json sent =
      CliJson({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "hi"}, 4);
  EXPECT_EQ(sent["command"], "send");
  EXPECT_EQ(sent["accepted"], false);
  EXPECT_EQ(sent["error"]["kind"], "timed-out");
  EXPECT_EQ(sent["error"]["maybeSent"], true);
  EXPECT_NE(sent["error"]["detail"].get<std::string>().find("the batch may have been accepted"),
            std::string::npos);
  // What follows the send only asks (the check of the lost reply); nothing is sent again.
  ASSERT_GE(server.Requests().size(), 1u);
  for (std::size_t i = 1; i < server.Requests().size(); ++i) {
    EXPECT_EQ(server.Requests()[i].find("SendBatchSms"), std::string::npos) << server.Requests()[i];
  }
}

}  // namespace
