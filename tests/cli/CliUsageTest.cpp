// smsdesk-cli's command line without a service: help, version, the offline parts count,
// usage errors, the password rules and a failed exchange.
#include <string>
#include <vector>

#include "CliHarness.h"

namespace {

using nlohmann::json;

// No sandbox runs unless a test starts one, so the default endpoint refuses connections and the
// parts command can succeed here only if it works offline.
class CliCommandLine : public CliHarness {};

TEST_F(CliCommandLine, HelpForTheProgramAndForEachCommand) {
  const auto overview = Cli({"--help"});
  EXPECT_EQ(overview.exitStatus, 0);
  for (const char* piece : {"credit", "send", "delivery BATCH_ID", "inbox", "messages", "parts",
                            "--user NAME", "--password-file FILE", "SMSDESK_PASSWORD", "--json",
                            "--endpoint URL", "SMSDESK_ENDPOINT", "--ca-file FILE", "--trace",
                            "--config FILE", "Exit status"}) {
    EXPECT_NE(overview.output.find(piece), std::string::npos) << piece;
  }
  // The help shows the settings path worked out from HOME, not a fixed text: home_ differs from
  // test to test.
  EXPECT_NE(overview.output.find((home_ / ".config/smsdesk/smsdesk.conf").string()),
            std::string::npos);
  for (const char* command : {"credit", "send", "delivery", "inbox", "messages", "parts"}) {
    // Help has to win over missing arguments: send and delivery have required ones, yet each exits
    // with 0 here.
    const auto help = Cli({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_TRUE(help.output.starts_with(std::string("Usage: smsdesk-cli ") + command)) << help.output;
  }
  EXPECT_NE(Cli({"send", "--help"}).output.find("--allow-any-number"), std::string::npos);
}

TEST_F(CliCommandLine, VersionIsTheProjects) {
  const auto version = Cli({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.output, std::string("smsdesk-cli ") + SMSDESK_VERSION_TEXT + "\n");
}

TEST_F(CliCommandLine, PartsCountsOfflineFromOptionFileOrStandardInput) {
  // Four Persian letters are outside the GSM-7 alphabet, so UCS-2 is used. They fit one part, and
  // one part for three recipients makes a total of 3.
  const json persian = CliJson({"parts", "--text", "سلام", "--recipients", "3"});
  EXPECT_EQ(persian["command"], "parts");
  EXPECT_EQ(persian["characters"], 4);
  EXPECT_EQ(persian["encoding"], "UCS-2");
  EXPECT_EQ(persian["parts"], 1);
  EXPECT_EQ(persian["total"], 3);

  // One GSM-7 part holds 160 units, so 161 is the smallest count that needs two. The line break at
  // the end of the input is not counted, or the result would be 162.
  const auto fromInput = Cli({"parts", "--text-file", "-"}, std::string(161, 'a') + "\n");
  EXPECT_EQ(fromInput.exitStatus, 0) << fromInput.errorOutput;
  EXPECT_EQ(fromInput.output,
            "characters   161\nencoding     GSM-7\nunits        161\nparts        2\n"
            "recipients   1\ntotal parts  2\n");

  // Seventy letters and the euro sign are 71 characters; the sign needs an escape unit before it,
  // so the units come to 72. Both bytes of the final CR LF must go, or the counts would be higher.
  const auto file = Write("text", std::string(70, 'x') + "€\r\n");
  const json escaped = CliJson({"parts", "--text-file", file.string()});
  EXPECT_EQ(escaped["characters"], 71) << "the final line break is the file's";
  EXPECT_EQ(escaped["units"], 72) << "the euro sign takes two septets";
}

struct InputFileCase {
  const char* name;
  std::string bytes;
  int characters;  // 0: refused
  const char* encodingOrError;
};
void PrintTo(const InputFileCase& row, std::ostream* out) { *out << row.name; }

class CliInputFiles : public CliHarness, public ::testing::WithParamInterface<InputFileCase> {};

TEST_P(CliInputFiles, TextFilesAreReadByTheirMark) {
  const InputFileCase& row = GetParam();
  const auto file = Write("text.txt", row.bytes);
  const auto result = Cli({"parts", "--text-file", file.string(), "--json"});
  if (row.characters == 0) {
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
    EXPECT_NE(result.errorOutput.find(file.string() + " " + row.encodingOrError), std::string::npos)
        << result.errorOutput;
    return;
  }
  ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
  const json counted = json::parse(result.output);
  EXPECT_EQ(counted["characters"], row.characters);
  EXPECT_EQ(counted["encoding"], row.encodingOrError);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliInputFiles,
    ::testing::Values(
        // A UTF-8 mark is dropped: it used to make a Latin text UCS-2.
        InputFileCase{"Utf8Mark", "\xEF\xBB\xBFhello\n", 5, "GSM-7"},
        InputFileCase{"Utf16LittleEndian", Utf16File(u"hello\r\n", false), 5, "GSM-7"},
        InputFileCase{"Utf16BigEndianPersian", Utf16File(u"سلام", true), 4, "UCS-2"},
        InputFileCase{"Utf16SurrogatePair", Utf16File(u"hi \U0001F600", false), 4, "UCS-2"},
        InputFileCase{"Latin1", "caf\xE9\n", 0, "is not UTF-8 text (byte 4 is 0xE9)"},
        InputFileCase{"Utf16CutShort", Utf16File(u"hi", false) + "x", 0, "is UTF-16 text cut short"},
        InputFileCase{"Utf16LoneSurrogate", Utf16File(u"a\xD800" u"b", false), 0, "is UTF-16 text with a broken character at byte 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliCommandLine, RecipientFilesWithAMarkAreReadAsTheirText) {
  StartSandbox();
  const auto utf8 = Write("utf8.txt", "\xEF\xBB\xBF" "09121234567\n");
  const auto utf16 = Write("utf16.txt", Utf16File(u"09127654321\r\n09121111111\r\n", false));
  for (const auto& [file, numbers] :
       std::vector<std::pair<std::filesystem::path, json>>{{utf8, {"09121234567"}},
                                                           {utf16, {"09127654321", "09121111111"}}}) {
    const json sent = CliJson({"send", "--from", kDemoLine, "--to-file", file.string(), "--text", "hi"});
    EXPECT_EQ(sent["recipients"], numbers) << file;
  }
}

// One row of the table of refused command lines. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores. The input stays last with a
// default, so that rows without standard input can leave it out.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* expected;  // in the one line on standard error
  std::string input = "";
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase; otherwise a failure would print the row's raw bytes.
void PrintTo(const UsageCase& row, std::ostream* out) { *out << row.name; }

class CliUsageErrors : public CliHarness, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageErrors, ExitWithTwoAndOneLineAndNothingSent) {
  StartSandbox();
  const UsageCase& row = GetParam();
  const auto result = Cli(row.arguments, row.input);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
  EXPECT_NE(result.errorOutput.find(row.expected), std::string::npos) << result.errorOutput;
  EXPECT_EQ(result.errorOutput.find(kDemoPassword), std::string::npos);
  EXPECT_EQ(result.errorOutput.find("secret"), std::string::npos);
  EXPECT_EQ(result.errorOutput.find('\x1b'), std::string::npos) << "raw terminal escapes";
  EXPECT_EQ(sandbox_->Log().find("SendBatchSms"), std::string::npos);
}

std::string ManyNumbers(int count) {
  std::string numbers;
  // Starting from 1000000 keeps the last part at seven digits, so each number has eleven:
  // 09121000000, 09121000001 and so on. They are all different, so dropping duplicates cannot
  // bring 101 down to the allowed 100.
  for (int i = 0; i < count; ++i) numbers += "0912" + std::to_string(1000000 + i) + "\n";
  return numbers;
}

const std::vector<std::string> kSendHi{"send", "--from", kDemoLine, "--text", "hi"};
const std::vector<std::string> kSendTo{"send", "--from", kDemoLine, "--to", "09121234567"};
// A campaign of one number, read from standard input.
const std::vector<std::string> kNewCampaign{"campaign", "new", "c", "--from", kDemoLine, "--to-file", "-"};

// The base is taken by value, so kSendHi itself stays unchanged from row to row.
std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, CliUsageErrors,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command"},
        UsageCase{"UnknownCommand", {"balance"}, "unknown command \"balance\""},
        UsageCase{"UnknownOption", {"credit", "--colour"}, "unknown option --colour"},
        UsageCase{"OptionOfAnotherCommand", {"credit", "--flash"}, "not an option of credit"},
        UsageCase{"CommandOptionBeforeTheCommand", {"--all", "delivery", "1"}, "after its command"},
        UsageCase{"PasswordOption", {"credit", "--password", kDemoPassword}, "SMSDESK_PASSWORD"},
        UsageCase{"PasswordOptionWithValue", {"--password=demo-pass", "credit"}, "--password-file"},
        UsageCase{"SendWithoutSender", {"send", "--to", "09121234567", "--text", "hi"}, "--from"},
        UsageCase{"SendWithoutRecipients", kSendHi, "recipients"},
        UsageCase{"SendWithTwoTexts", With(kSendHi, {"--to", "09121234567", "--text-file", "x"}),
                  "give only one of --text"},
        UsageCase{"SendBlankText", {"send", "--from", kDemoLine, "--to", "09121234567", "--text", " \t"},
                  "empty"},
        UsageCase{"SendTextNotUtf8", {"send", "--from", kDemoLine, "--to", "09121234567", "--text-file", "-"},
                  "not UTF-8", "caf\xE9"},
        UsageCase{"NotAMobileNumber", With(kSendHi, {"--to", "021-5555"}), "021-5555 (not only digits)"},
        UsageCase{"OverHundredRecipients", With(kSendHi, {"--to-file", "-"}),
                  "101 recipients: the service takes at most 100", ManyNumbers(101)},
        UsageCase{"StandardInputTwice",
                  {"send", "--from", kDemoLine, "--to-file", "-", "--text-file", "-"},
                  "standard input can give only one of"},
        UsageCase{"PasswordAndTextFromStandardInput",
                  {"parts", "--text-file", "-", "--password-file", "-"}, "standard input"},
        UsageCase{"TextGivenTwice", With(kSendHi, {"--to", "09121234567", "--text", "again"}),
                  "--text was given more than once"},
        UsageCase{"SenderGivenTwice", With(kSendHi, {"--to", "09121234567", "--from", "3000"}),
                  "--from was given more than once"},
        UsageCase{"CommonOptionGivenTwice", {"--user", "a", "credit", "--user", "b"},
                  "--user was given more than once"},
        UsageCase{"TextAndTextFile", With(kSendHi, {"--text-file", "x"}),
                  "give only one of --text TEXT, --text-file FILE|- and --template NAME"},
        UsageCase{"OptionWithoutValue", {"messages", "--count"}, "--count needs a value"},
        UsageCase{"ExtraArgument", {"delivery", "1", "2"}, "delivery takes no argument \"2\""},
        UsageCase{"HelpOfAnUnknownCommand", {"help", "balance"}, "unknown command \"balance\""},
        UsageCase{"UnknownColour", {"credit", "--color", "sometimes"}, "auto, always or never"},
        UsageCase{"TextOverTenParts", With(kSendTo, {"--text", std::string(1531, 'a')}),
                  "the text takes 11 SMS parts, more than the 10 a send may take"},
        UsageCase{"TextOverItsMaxParts", With(kSendTo, {"--text", std::string(307, 'a'), "--max-parts", "2"}),
                  "the text takes 3 SMS parts, more than the 2"},
        UsageCase{"MaxPartsZero", With(kSendHi, {"--max-parts", "0"}), "--max-parts takes a whole number from 1"},
        // What an XML 1.0 request cannot carry is refused before sending, naming where it is.
        UsageCase{"TextWithTerminalColours", With(kSendTo, {"--text", "\x1b[32mPASS\x1b[0m"}),
                  "the message text: character 1 is U+001B"},
        UsageCase{"TextFileWithNul", With(kSendTo, {"--text-file", "-"}),
                  "the message text: character 3 is U+0000", std::string("ab\0c", 4)},
        UsageCase{"TextNotUtf8Argument", With(kSendTo, {"--text", "caf\xE9!"}),
                  "the message text is not UTF-8: byte 4 (0xE9)"},
        UsageCase{"PartsRefusesTheSame", {"parts", "--text", "ring\a"}, "character 5 is U+0007"},
        UsageCase{"UserNameWithControl", {"credit", "--user", "de\x01mo"},
                  "the user name: character 3 is U+0001"},
        UsageCase{"PasswordWithControl", {"credit", "--password-file", "-"},
                  "the password: character 5 is a character", std::string(kDemoPassword).insert(4, "\x02") + "\n"},
        UsageCase{"SenderWithBell", {"send", "--from", "3000\a", "--to", "09121234567", "--text", "x"},
                  "the sender line (--from): character 5 is U+0007"},
        UsageCase{"RecipientWithControl", With(kSendHi, {"--to", "0912123\x01", "--allow-any-number"}),
                  "recipient 1 (0912123\\x01): character 8 is U+0001"},
        UsageCase{"ListedLineWithEscape", {"messages", "--from", "3000\x1b"}, "--from 3000\\e"},
        // Input echoed back shows its control characters escaped.
        UsageCase{"EchoedCommandEscaped", {"bal\x1b[31mance"}, "unknown command \"bal\\e[31mance\""},
        UsageCase{"EchoedNumberEscaped", With(kSendHi, {"--to", "0912\x7f\xc2\x9b"}),
                  "0912\\x7F\\u009B (not only digits)"},
        // A campaign and the opt-out list follow the same rules.
        UsageCase{"CampaignNameWithEscape",
                  {"campaign", "new", "c\x1b[31m", "--from", kDemoLine, "--to-file", "-", "--text", "hi"},
                  "the campaign name: character 2 is U+001B", "09121234567\n"},
        UsageCase{"CampaignNameNotUtf8", {"campaign", "status", "caf\xE9"}, "the campaign name is not UTF-8"},
        UsageCase{"CampaignTextGivenTwice", With(kNewCampaign, {"--text", "a", "--text", "b"}),
                  "--text was given more than once", "09121234567\n"},
        UsageCase{"CampaignTextAndTextFile", With(kNewCampaign, {"--text", "a", "--text-file", "x"}),
                  "give only one of --text TEXT, --text-file FILE|- and --template NAME", "09121234567\n"},
        UsageCase{"CampaignTextWithBell", With(kNewCampaign, {"--text", "ring\a"}),
                  "the message text: character 5 is U+0007", "09121234567\n"},
        UsageCase{"CampaignTextOverTenParts", With(kNewCampaign, {"--text", std::string(1531, 'a')}),
                  "the text to 09121234567 takes 11 SMS parts, more than the 10", "09121234567\n"},
        UsageCase{"CampaignTextOverItsMaxParts",
                  With(kNewCampaign, {"--text", std::string(307, 'a'), "--max-parts", "2"}),
                  "takes 3 SMS parts, more than the 2", "09121234567\n"},
        UsageCase{"CampaignAnyNumberWithEscape", With(kNewCampaign, {"--text", "hi", "--allow-any-number"}),
                  "standard input: row 2 (0912\\e[1m): character 5 is U+001B", "09121234567\n0912\x1b[1m\n"},
        UsageCase{"OptOutNotAMobileNumber", {"opt-out", "add", "09121234567", "0912123456"},
                  "0912123456 (too short); nothing was stored"},
        UsageCase{"OptOutNumberWithEscape", {"opt-out", "add", "0912\x1b[1m", "--allow-any-number"},
                  "(0912\\e[1m): character 5 is U+001B"},
        // Each action takes its own options alone, and an option of another one names both.
        UsageCase{"OptionOfAnotherAction", {"campaign", "list", "--xlsx", "x", "--rate", "5"},
                  "--xlsx is not an option of campaign list (campaign new and campaign report have it)"},
        UsageCase{"TextOfNewGivenToStatus", {"campaign", "status", "spring", "--text", "hi", "--flash"},
                  "--text is not an option of campaign status"},
        UsageCase{"DryRunGivenToReport", {"campaign", "report", "spring", "--dry-run"},
                  "--dry-run is not an option of campaign report (campaign new and campaign run have it)"},
        UsageCase{"AnyNumberGivenToOptOutList", {"opt-out", "list", "--allow-any-number"},
                  "--allow-any-number is not an option of opt-out list"},
        UsageCase{"ActionOptionBeforeTheAction", {"campaign", "--rate", "5", "run", "spring"},
                  "--rate belongs after its action"},
        UsageCase{"CampaignWithoutAction", {"campaign"}, "campaign needs an action: new, run, status"},
        UsageCase{"UnknownAction", {"campaign", "start", "spring"}, "unknown action \"start\" of campaign"},
        UsageCase{"HelpOfAnUnknownAction", {"help", "campaign", "start"}, "unknown action \"start\" of campaign"},
        UsageCase{"RunWithoutName", {"campaign", "run", "--parallel", "2"}, "campaign run needs the campaign's NAME"},
        UsageCase{"StatusOfTwoCampaigns", {"campaign", "status", "a", "b"}, "campaign status takes no argument \"b\""},
        UsageCase{"OptOutAddWithoutNumbers", {"opt-out", "add", "--allow-any-number"}, "opt-out add needs numbers"},
        UsageCase{"MissingRecipientFile", With(kSendHi, {"--to-file", "/nonexistent/to.txt"}),
                  "cannot read /nonexistent/to.txt"},
        UsageCase{"DeliveryWithoutBatch", {"delivery"}, "batch id"},
        UsageCase{"DeliveryBatchNotANumber", {"delivery", "12a"}, "\"12a\""},
        UsageCase{"CountNotPositive", {"messages", "--count", "0"}, "--count"},
        UsageCase{"UnknownType", {"messages", "--type", "sent"}, "in, out or scheduled"},
        UsageCase{"BadEndpoint", {"credit", "--endpoint", "ftp://x/"}, "http:// or https://"},
        // An endpoint that cannot be used is a settings error at the start, not a failed exchange.
        UsageCase{"EndpointWithUserInfo", {"credit", "--endpoint", "http://demo:secret@127.0.0.1/x"},
                  "holds a user name or password before \"@\""},
        UsageCase{"EndpointPortOutOfRange", {"credit", "--endpoint", "http://127.0.0.1:70000/x"},
                  "a port is a whole number from 1 to 65535"},
        UsageCase{"EndpointPortZero", {"credit", "--endpoint", "http://127.0.0.1:0/x"}, "\"0\""},
        UsageCase{"EndpointPortNotANumber", {"--endpoint", "https://[::1]:x1/", "credit"}, "\"x1\""},
        UsageCase{"MissingConfig", {"credit", "--config", "/nonexistent.conf"}, "/nonexistent.conf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliCommandLine, MaxPartsFromTheOptionOrTheSettingsFileRaisesTheLimit) {
  StartSandbox();
  const std::vector<std::string> send{"send", "--from", kDemoLine, "--to", "09121234567",
                                      "--text", std::string(1531, 'a'), "--json"};
  const auto raised = Cli(With(send, {"--max-parts", "11"}));
  EXPECT_EQ(raised.exitStatus, 0) << raised.errorOutput;
  EXPECT_EQ(json::parse(raised.output)["parts"], 11);

  Write(".config/smsdesk/smsdesk.conf", "max-parts = 11\n");
  EXPECT_EQ(Cli(send).exitStatus, 0);
  // The option wins over the file.
  EXPECT_EQ(Cli(With(send, {"--max-parts", "10"})).exitStatus, 2);

  Write(".config/smsdesk/smsdesk.conf", "max-parts = 256\n");
  const auto refused = Cli(send);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.errorOutput.find("max-parts"), std::string::npos) << refused.errorOutput;
}

TEST_F(CliCommandLine, TabLineFeedAndCarriageReturnAreSent) {
  StartSandbox();
  const auto result = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text-file", "-"},
                          "one\ttwo\r\nthree\n");
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(Cli({"parts", "--text", "a\tb\r\nc"}).exitStatus, 0);
}

// The other side of the limit in OverHundredRecipients: 100 distinct numbers pass and all reach
// the result, so a limit that is off by one fails in one of the two tests.
TEST_F(CliCommandLine, HundredRecipientsAreNotRefusedBeforeSending) {
  StartSandbox();
  const auto result = Cli({"send", "--from", kDemoLine, "--text", "hi", "--to-file", "-", "--json"},
                          ManyNumbers(100));
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(json::parse(result.output)["recipients"].size(), 100u);
}

TEST_F(CliCommandLine, WithoutUserOrPasswordItSaysWhereToGiveThem) {
  environment_["SMSDESK_USER"] = std::nullopt;
  const auto noUser = Cli({"credit"});
  EXPECT_EQ(noUser.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(noUser.errorOutput));
  EXPECT_NE(noUser.errorOutput.find("SMSDESK_USER"), std::string::npos);

  // No terminal to ask on: the child runs in a session of its own.
  environment_["SMSDESK_USER"] = kDemoUser;
  // The user is set again so that the missing password is the sole reason for the refusal.
  environment_["SMSDESK_PASSWORD"] = std::nullopt;
  const auto noPassword = Cli({"credit"});
  EXPECT_EQ(noPassword.exitStatus, 2);
  EXPECT_TRUE(IsOneErrorLine(noPassword.errorOutput));
  EXPECT_NE(noPassword.errorOutput.find("SMSDESK_PASSWORD"), std::string::npos);
  EXPECT_NE(noPassword.errorOutput.find("--password-file"), std::string::npos);

  // The home folder is fresh, so the file named here does not exist. A password file that cannot
  // be read gives status 2, as a usage error does.
  const auto unreadable = Cli({"credit", "--password-file", (home_ / "none").string()});
  EXPECT_EQ(unreadable.exitStatus, 2);
}

TEST_F(CliCommandLine, FailedExchangeExitsWithThreeAndItsDetail) {
  // SMSDESK_ENDPOINT is a loopback port where nothing listens.
  const auto result = Cli({"credit"});
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
  EXPECT_NE(result.errorOutput.find("the exchange with the service failed: "), std::string::npos);
  EXPECT_NE(result.errorOutput.find("refused"), std::string::npos) << result.errorOutput;

  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"inbox"},
                                             {"send", "--from", kDemoLine, "--to", "09121234567", "--text", "x"},
                                             {"delivery", "5", "--all"},
                                             {"messages"}}) {
    const auto failed = Cli(command);
    EXPECT_EQ(failed.exitStatus, 3) << command[0];
    EXPECT_EQ(failed.output, "") << command[0];
    // With --json, the error document in place of the result.
    const json document = CliJson(command, 3);
    EXPECT_EQ(document["command"], command[0]);
    EXPECT_EQ(document["accepted"], false);
    EXPECT_EQ(document["error"]["kind"], "connect") << document;
    EXPECT_EQ(document["error"]["maybeSent"], false);
  }
}

}  // namespace
