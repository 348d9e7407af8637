// How smsdesk-cli ends when the exchange fails, for each way it can fail, against real
// loopback servers: the exit status tells a request that surely did not act (3) from one
// that may have (4), and --json prints an error document in place of the result.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "ScriptedServer.h"
#include "ServiceReplies.h"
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
        FailureRow{"ErrorStatus", {{HttpReply(500, "")}}, "http-status", 3},
        FailureRow{"NotXml", {{HttpReply(200, "credit=12")}}, "not-service-reply", 3},
        FailureRow{"AnnouncedOverTheSizeCap",
                   {{"HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n", true, false}},
                   "too-large", 3}),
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

namespace {

// With no absolute home, "~/.config/smsdesk/smsdesk.conf" would be read from the working
// folder, and whoever controls that folder could name the endpoint that gets the password.
TEST_F(CliHarness, WithoutAnAbsoluteHomeTheWorkingFoldersSettingsFileIsNotRead) {
  const ScriptedServer recorder(std::vector<std::string>{sms::testing::OperationReply(
      "GetCredit", {sms::testing::Element("GetCreditResult", "5000")})});
  Write("work/.config/smsdesk/smsdesk.conf", "user = demo\nendpoint = " + recorder.Url() + "\n");
  // Only the file could give the user name and the endpoint.
  environment_["SMSDESK_USER"] = std::nullopt;
  environment_["SMSDESK_ENDPOINT"] = std::nullopt;
  const std::vector<std::string> inWorkFolder{"/usr/bin/env", "-C", (home_ / "work").string(),
                                              SMSDESK_CLI_EXECUTABLE};
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), inWorkFolder.begin(), inWorkFolder.end());
    return test_support::RunProcess({arguments, "", environment_});
  };
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(".")}) {
    environment_["HOME"] = home;
    const auto result = run({"credit"});
    EXPECT_EQ(result.exitStatus, 2) << result.errorOutput;
    // Said once, and then the user name is missing: the file was not read.
    EXPECT_EQ(result.errorOutput,
              std::string("smsdesk-cli: ") + "HOME is not an absolute folder, so no settings file is "
              "read (--config FILE names one)\nsmsdesk-cli: no user name: use --user NAME, set "
              "SMSDESK_USER, or put user = NAME in the settings file\n");
    EXPECT_EQ(recorder.Requests().size(), 0u) << "the file's endpoint got the password";
  }
  // --config still names a file.
  const auto named = run({"credit", "--config", ".config/smsdesk/smsdesk.conf"});
  EXPECT_EQ(named.exitStatus, 0) << named.errorOutput;
  EXPECT_EQ(named.output, "credit  5000\n");
  EXPECT_EQ(recorder.Requests().size(), 1u);
}

}  // namespace

namespace {

struct EmptyListingCase {
  const char* name;
  const char* credit;  // what GetCredit answers after the empty listing
  int exitStatus;
  int code;
};
void PrintTo(const EmptyListingCase& row, std::ostream* out) { *out << row.name; }

class CliEmptyListing : public CliHarness, public ::testing::WithParamInterface<EmptyListingCase> {};

// The service answers wrong credentials with an empty listing: the credit, asked once,
// tells a refused account from an empty mailbox.
TEST_P(CliEmptyListing, AsksTheCreditOnceToTellARefusedAccount) {
  const EmptyListingCase& row = GetParam();
  for (const bool asJson : {false, true}) {
    const ScriptedServer server(std::vector<std::string>{
        sms::testing::GetMessagesReply({}),
        sms::testing::OperationReply("GetCredit", {sms::testing::Element("GetCreditResult", row.credit)})});
    environment_["SMSDESK_ENDPOINT"] = server.Url();
    std::vector<std::string> arguments{"messages", "--type", "in"};
    if (asJson) arguments.push_back("--json");
    const auto result = Cli(arguments);
    EXPECT_EQ(result.exitStatus, row.exitStatus) << result.errorOutput;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("GetMessages"), std::string::npos);
    EXPECT_NE(requests[1].find("GetCredit"), std::string::npos);
    if (asJson) {
      const json document = json::parse(result.output);
      EXPECT_EQ(document["code"], row.code);
      EXPECT_EQ(document["accepted"], row.code == 0);
      EXPECT_EQ(document["messages"], json::array());
    } else if (row.code == 0) {
      EXPECT_EQ(result.output, "no messages\n");
    } else {
      EXPECT_TRUE(result.output.starts_with("code  " + std::to_string(row.code) + "  ")) << result.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CliEmptyListing,
                         ::testing::Values(EmptyListingCase{"WrongCredentials", "-1", 1, -1},
                                           EmptyListingCase{"InactiveUser", "-2", 1, -2},
                                           EmptyListingCase{"EmptyMailbox", "5000", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliHarness, ANonEmptyListingAsksNothingMore) {
  const ScriptedServer server(std::vector<std::string>{sms::testing::GetMessagesReply({{}})});
  environment_["SMSDESK_ENDPOINT"] = server.Url();
  EXPECT_EQ(Cli({"messages"}).exitStatus, 0);
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
