// smsdesk-cli against scripted loopback servers, for what the sandbox cannot show: a
// settings file that must not be read, a listing that comes back empty, numbers as a
// service may write them.
#include <optional>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "ScriptedServer.h"
#include "ServiceReplies.h"

namespace {

using nlohmann::json;
using sms::testing::Element;
using sms::testing::OperationReply;
using sms::testing::ScriptedServer;

std::string CreditReply(const std::string& credit) {
  return OperationReply("GetCredit", {Element("GetCreditResult", credit)});
}

}  // namespace

namespace {

// With no absolute home, "~/.config/smsdesk/smsdesk.conf" would be read from the working
// folder, and whoever controls that folder could name the endpoint that gets the password.
TEST_F(CliHarness, WithoutAnAbsoluteHomeTheWorkingFoldersSettingsFileIsNotRead) {
  const ScriptedServer recorder(std::vector<std::string>{CreditReply("5000")});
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
        CreditReply(row.credit)});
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

sms::testing::MessageMembers MessageWithId(const std::string& id) {
  sms::testing::MessageMembers members;
  members.MessageId = id;
  return members;
}

// A service may cut a page short of the count asked for (the sandbox gives at most 1000
// records): --all goes on from where the last page ended until a page comes back empty.
TEST_F(CliHarness, MessagesAllGoesOnPastAPageTheServiceCutShort) {
  // Asked for three at a time, the service gives two, then one, then none.
  const ScriptedServer server(std::vector<std::string>{
      sms::testing::GetMessagesReply({MessageWithId("11"), MessageWithId("12")}),
      sms::testing::GetMessagesReply({MessageWithId("13")}),
      sms::testing::GetMessagesReply({})});
  environment_["SMSDESK_ENDPOINT"] = server.Url();

  const auto result = Cli({"messages", "--all", "--count", "3", "--index", "5", "--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
  const json document = json::parse(result.output);
  EXPECT_EQ(document["complete"], true);
  ASSERT_EQ(document["messages"].size(), 3u) << result.output;
  EXPECT_EQ(document["messages"][0]["messageId"], 11);
  EXPECT_EQ(document["messages"][2]["messageId"], 13);

  // Each page starts right after the messages already read, not a whole count further on.
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const char* const firstIndexes[] = {"<index>5</index>", "<index>7</index>", "<index>8</index>"};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_NE(requests[i].find(firstIndexes[i]), std::string::npos) << requests[i];
    EXPECT_NE(requests[i].find("<count>3</count>"), std::string::npos) << requests[i];
  }
}

// Without --all a short page is the last one: one request, and the listing is complete.
TEST_F(CliHarness, MessagesWithoutAllReadsOnePage) {
  const ScriptedServer server(std::vector<std::string>{
      sms::testing::GetMessagesReply({MessageWithId("11"), MessageWithId("12")})});
  environment_["SMSDESK_ENDPOINT"] = server.Url();
  const auto result = Cli({"messages", "--count", "3", "--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(json::parse(result.output)["complete"], true);
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace

namespace {

struct NumberCase {
  const char* name;
  const char* written;  // as the service writes the credit
  const char* printed;
};
void PrintTo(const NumberCase& row, std::ostream* out) { *out << row.name; }

class CliNumbers : public CliHarness, public ::testing::WithParamInterface<NumberCase> {};

// Plain decimals below 10^15, as the window writes them: a round credit is never 1e+05.
TEST_P(CliNumbers, TextOutputWritesPlainDecimals) {
  const ScriptedServer server(std::vector<std::string>{CreditReply(GetParam().written)});
  environment_["SMSDESK_ENDPOINT"] = server.Url();
  const auto result = Cli({"credit"});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.output, std::string("credit  ") + GetParam().printed + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliNumbers,
    ::testing::Values(NumberCase{"HundredThousand", "100000", "100000"},
                      NumberCase{"TwoHundredThousand", "200000", "200000"},
                      NumberCase{"Million", "1000000", "1000000"},
                      NumberCase{"MillionAndAHalf", "1500000", "1500000"},
                      NumberCase{"Fraction", "1234.25", "1234.25"},
                      NumberCase{"Small", "0.0001", "0.0001"},
                      NumberCase{"BelowTheSmallestPlain", "0.00001", "1E-5"},
                      NumberCase{"LargestPlain", "999999999999999", "999999999999999"},
                      NumberCase{"TenToTheFifteenth", "1E+15", "1E15"},
                      NumberCase{"FifteenSignificantDigits", "0.1234567890123456", "0.123456789012346"},
                      NumberCase{"Negative", "-0.5", "-0.5"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A state the service does not define, past 32 bits or not, is told as written and never as
// a state it defines, nor counted final.
TEST_F(CliHarness, DeliveryTellsAStateTheServiceDoesNotDefineAsWritten) {
  const std::string reply = sms::testing::GetBatchDeliveryReply(
      "0", {"09120000001", "09120000002", "09120000003"}, {"99999999999", "-2147483648", "4294967297"});
  const ScriptedServer server(std::vector<std::string>{reply, sms::testing::GetBatchDeliveryReply("0", {}, {})});
  environment_["SMSDESK_ENDPOINT"] = server.Url();
  const json shown = CliJson({"delivery", "987"});
  ASSERT_EQ(shown["recipients"].size(), 3u) << shown;
  EXPECT_EQ(shown["recipients"][0]["state"], 99999999999);
  EXPECT_EQ(shown["recipients"][0]["meaning"], "unknown state 99999999999");
  EXPECT_EQ(shown["recipients"][1]["meaning"], "unknown state -2147483648");
  EXPECT_EQ(shown["recipients"][2]["meaning"], "unknown state 4294967297");

  const ScriptedServer waited(std::vector<std::string>{reply, sms::testing::GetBatchDeliveryReply("0", {}, {})});
  environment_["SMSDESK_ENDPOINT"] = waited.Url();
  const json counted = CliJson({"delivery", "987", "--wait", "0"}, std::nullopt);
  EXPECT_EQ(counted["final"], false) << counted;
  EXPECT_EQ(counted["counts"]["pending"], 3) << counted;
  EXPECT_EQ(counted["counts"]["notDelivered"], 0) << counted;
}

}  // namespace
