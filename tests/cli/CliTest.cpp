// Every command of the real smsdesk-cli against the real sandbox, as text and as JSON.
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "CodeTexts.h"
#include "TerminalSession.h"

namespace {

using nlohmann::json;

// Drives the built program through its service commands and checks exit status, standard output
// and standard error together. SetUp starts a sandbox after the harness has prepared home and
// environment, and a test then alters environment_ before the call it should affect. Cli gives the
// raw result, CliJson the parsed document, and RunOnTerminal is used where a terminal changes the
// behaviour. The sandbox keeps its state between the calls of a test: a send lowers the credit and
// a listing marks messages read, so the order of calls is part of what is checked.
class CliAgainstSandbox : public CliHarness {
 protected:
  void SetUp() override {
    CliHarness::SetUp();
    StartSandbox();
  }

  // Sends and gives the batch id.
  std::int32_t Send(std::vector<std::string> arguments) {
    // The command word and the sender go in front, so callers pass only recipients, text and
    // further options.
    arguments.insert(arguments.begin(), {"send", "--from", kDemoLine});
    const json sent = CliJson(arguments);
    // The default -99 keeps a document without a code from passing as the success code 0.
    EXPECT_EQ(sent.value("code", -99), 0) << sent.dump();
    return sent.value("batchId", -1);
  }

  // Asks for the whole report until no recipient is short of its final state (the
  // sandbox's clock runs 600 times faster, so that is a fraction of a second).
  json FinalReport(std::int32_t batchId, std::size_t recipients) {
    // The steady clock is not moved by changes to the system time, so the limit stays 30 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    json report;
    while (std::chrono::steady_clock::now() < deadline) {
      // No exit status is demanded here: a report that is not good yet is judged by the next line
      // and asked for again.
      report = CliJson({"delivery", std::to_string(batchId), "--all"}, std::nullopt);
      // The size is compared first because the check below holds for an empty list too. A report
      // with 0 of 12 recipients would otherwise count as final.
      if (report.value("code", -99) == 0 && report["recipients"].size() == recipients) {
        bool final = true;
        // States 0 and 5 are the ones that still count as waiting; one recipient in either of them
        // means another round.
        for (const json& r : report["recipients"]) final = final && r["state"] != 0 && r["state"] != 5;
        if (final) return report;
      }
    }
    // ASSERT macros return without a value and cannot be used in a function that gives back json.
    // This marks the test failed, and the last report still goes to the caller.
    ADD_FAILURE() << "no final report: " << report.dump();
    return report;
  }
};

TEST_F(CliAgainstSandbox, CreditAsTextAndJson) {
  const auto text = Cli({"credit"});
  EXPECT_EQ(text.exitStatus, 0) << text.errorOutput;
  EXPECT_EQ(text.output, "credit  5000\n");
  EXPECT_EQ(text.errorOutput, "");

  const json credit = CliJson({"credit"});
  EXPECT_EQ(credit["command"], "credit");
  EXPECT_EQ(credit["accepted"], true);
  EXPECT_EQ(credit["code"], 0);
  // JSON numbers compare by value, so this holds whether the document says 5000 or 5000.0.
  EXPECT_EQ(credit["credit"], 5000.0);
}

TEST_F(CliAgainstSandbox, RefusedAccountsExitWithOneAndTheWindowsText) {
  environment_["SMSDESK_PASSWORD"] = "wrong";
  const auto wrong = Cli({"credit"});
  EXPECT_EQ(wrong.exitStatus, 1);
  EXPECT_EQ(wrong.output, "code  -1  " + std::string(sms::WrongCredentialsText()) + "\n");

  environment_["SMSDESK_USER"] = "inactive";
  environment_["SMSDESK_PASSWORD"] = "inactive-pass";
  const json inactive = CliJson({"credit"}, 1);
  EXPECT_EQ(inactive["accepted"], false);
  EXPECT_EQ(inactive["code"], -2);
  EXPECT_EQ(inactive["meaning"], sms::InactiveUserText());
  // The refusal code stands in "code" alone. A script that reads "credit" finds null and cannot
  // take -2 for a balance.
  EXPECT_TRUE(inactive["credit"].is_null());

  // The user is still the inactive one. With a wrong password as well the answer is -1, not -2, so
  // the password is judged before the account's state.
  environment_["SMSDESK_PASSWORD"] = "wrong";
  const json inbox = CliJson({"inbox"}, 1);
  EXPECT_EQ(inbox["code"], -1);
  EXPECT_TRUE(inbox["count"].is_null());
  // A wrong password lists nothing: that is the refusal, not an empty mailbox.
  EXPECT_EQ(CliJson({"messages"}, 1)["code"], -1);
}

TEST_F(CliAgainstSandbox, InboxCountsReadAndUnreadMessages) {
  const auto read = Cli({"inbox"});
  EXPECT_EQ(read.exitStatus, 0);
  EXPECT_EQ(read.output, "read messages  3\n");
  const json unread = CliJson({"inbox", "--unread"});
  EXPECT_EQ(unread["read"], false);
  EXPECT_EQ(unread["count"], 1);
}

TEST_F(CliAgainstSandbox, SendFromFilesThenTheWholeDeliveryReport) {
  // Twelve recipients, so the report takes two pages; written as people paste them.
  std::string numbers = "+989120000001\n۰۹۱۲۰۰۰۰۰۰۲, 00989120000003\n09000000007\n09120000001\n";
  // Adds 09120000004 to 09120000011, with a zero put in front of single digits to keep eleven
  // digits. These 8 and the 4 different numbers above make 12; the last line above repeats the
  // first in another form.
  for (int i = 4; i <= 11; ++i) numbers += "091200000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  const auto to = Write("to.txt", numbers);
  const auto text = Write("text.txt", "سلام، این یک آزمون است\n");

  const auto sent = Cli({"send", "--from", kDemoLine, "--to-file", to.string(), "--text-file", text.string()});
  EXPECT_EQ(sent.exitStatus, 0) << sent.errorOutput;
  // The whole output has to match, so an extra or missing line fails as well. The group catches
  // the batch id, which differs from run to run.
  const std::regex sentText("code        0  " + std::string(sms::SendResultText(0)) +
                            "\nbatch id    ([0-9]+)\nrecipients  12\nparts       1\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(sent.output, match, sentText)) << sent.output;
  EXPECT_EQ(sent.errorOutput, "smsdesk-cli: 1 number was given more than once and is sent once\n");
  // match points into sent.output, so sent must live at least until here.
  const std::int32_t batchId = std::stoi(match[1]);

  const json report = FinalReport(batchId, 12);
  EXPECT_EQ(report["complete"], true);
  EXPECT_EQ(report["batchId"], batchId);
  // The report keeps the order of the file, and the forms with +98, Persian digits and 0098 all
  // come back as plain 09 numbers.
  EXPECT_EQ(report["recipients"][0]["number"], "09120000001");
  EXPECT_EQ(report["recipients"][1]["number"], "09120000002");
  EXPECT_EQ(report["recipients"][2]["number"], "09120000003");
  EXPECT_EQ(report["recipients"][3]["number"], "09000000007");
  EXPECT_EQ(report["recipients"][3]["state"], 7);
  EXPECT_EQ(report["recipients"][3]["meaning"], sms::DeliveryStateText(7));
  // "index" counts from 1 while the array counts from 0, so the last of the twelve is item 11 with
  // index 12.
  EXPECT_EQ(report["recipients"][11]["index"], 12);
  EXPECT_EQ(report["recipients"][11]["state"], 1);

  // One page by default, and a word that more may follow.
  const auto page = Cli({"delivery", std::to_string(batchId)});
  EXPECT_EQ(page.exitStatus, 0);
  EXPECT_TRUE(page.output.starts_with("code  0  " + std::string(sms::DeliveryResultText(0)) +
                                      "\n#   number       state  meaning\n1   09120000001  1      " +
                                      std::string(sms::DeliveryStateText(1)) + "\n"))
      << page.output;
  EXPECT_NE(page.output.find("\n4   09000000007  7      " + std::string(sms::DeliveryStateText(7)) + "\n"),
            std::string::npos);
  // A page has ten rows. The newline in front ties the search to the start of a row, so digits
  // inside a phone number cannot match.
  EXPECT_NE(page.output.find("\n10  "), std::string::npos);
  EXPECT_EQ(page.output.find("\n11  "), std::string::npos);
  EXPECT_TRUE(IsOneErrorLine(page.errorOutput));
  const json firstPage = CliJson({"delivery", std::to_string(batchId)});
  EXPECT_EQ(firstPage["recipients"].size(), 10u);
  EXPECT_EQ(firstPage["complete"], false);
}

TEST_F(CliAgainstSandbox, ServiceCodesExitWithOne) {
  // 3000 is a public line; 30009999 has no flash.
  const json publicLine = CliJson({"send", "--from", "3000", "--to", "09121234567", "--text", "hi"}, 1);
  EXPECT_EQ(publicLine["accepted"], false);
  EXPECT_EQ(publicLine["code"], 3);
  EXPECT_EQ(publicLine["meaning"], sms::SendResultText(3));
  EXPECT_TRUE(publicLine["batchId"].is_null());

  const auto noFlash = Cli({"send", "--from", "30009999", "--flash", "--to", "09121234567", "--text", "hi"});
  EXPECT_EQ(noFlash.exitStatus, 1);
  EXPECT_EQ(noFlash.output, "code  11  " + std::string(sms::SendResultText(11)) + "\n");

  const json unknownBatch = CliJson({"delivery", "999999"}, 1);
  // Codes belong to the operation that gave them: -2 means an inactive user for credit, but here
  // its text comes from DeliveryResultText.
  EXPECT_EQ(unknownBatch["code"], -2);
  EXPECT_EQ(unknownBatch["meaning"], sms::DeliveryResultText(-2));
  EXPECT_EQ(unknownBatch["recipients"].size(), 0u);
}

TEST_F(CliAgainstSandbox, AnyNumberIsSentOnlyWhenAllowed) {
  const auto refused = Cli({"send", "--from", kDemoLine, "--to", "09121234567,12345", "--text", "hi"});
  // Status 2 is the program's own refusal, where 1 is the service's. One bad number stops the
  // whole send, the good number included.
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_TRUE(IsOneErrorLine(refused.errorOutput));
  EXPECT_NE(refused.errorOutput.find("12345"), std::string::npos);
  EXPECT_NE(refused.errorOutput.find("--allow-any-number"), std::string::npos);
  // Shows that the sandbox still answers, since a log without SendBatchSms would prove little if
  // it had died.
  EXPECT_EQ(CliJson({"inbox"})["count"], 3) << "the sandbox is still there";
  EXPECT_EQ(sandbox_->Log().find("SendBatchSms"), std::string::npos) << "nothing was sent";

  const json sent = CliJson({"send", "--from", kDemoLine, "--to", "09121234567,12345", "--text",
                             "hi", "--allow-any-number"});
  EXPECT_EQ(sent["code"], 0);
  EXPECT_EQ(sent["recipients"], json::array({"09121234567", "12345"}));
}

TEST_F(CliAgainstSandbox, MessagesListsTheSentBatchWithNamedFields) {
  // The credit is read on both sides of the send, so the tariff below is compared with what was
  // really charged and no price is written into the test.
  const double creditBefore = CliJson({"credit"})["credit"];
  const std::int32_t batchId = Send({"--to", "09121234567", "--to", "09351234567", "--text", "hello"});
  const double creditAfter = CliJson({"credit"})["credit"];
  // POSIX zone strings count westward, so the minus sign means east of UTC and the times must end
  // in +03:30.
  environment_["TZ"] = "IRST-3:30";  // a zone with a half-hour offset and no daylight saving
  const json listed = CliJson({"messages"});
  EXPECT_EQ(listed["command"], "messages");
  EXPECT_EQ(listed["type"], "out");
  ASSERT_EQ(listed["messages"].size(), 1u);
  const json& message = listed["messages"][0];
  EXPECT_EQ(message["messageId"], batchId);
  EXPECT_EQ(message["content"], "hello");
  EXPECT_EQ(message["sender"], kDemoLine);
  EXPECT_EQ(message["receiver"], "09121234567,09351234567");
  EXPECT_EQ(message["messageType"], 2);
  EXPECT_EQ(message["messageTypeName"], "Out");
  EXPECT_EQ(message["tariff"], creditBefore - creditAfter) << "the batch's cost";
  EXPECT_EQ(message["flash"], false);
  EXPECT_TRUE(std::regex_match(message["actionDateTime"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+03:30)")))
      << message["actionDateTime"];
  // Only the presence of these keys is checked, so a script can count on finding them whatever
  // they hold.
  for (const char* key : {"userId", "pages", "lang", "langName", "status", "statusName", "title",
                          "count", "sent", "description", "notSent", "moneyIsRefunded", "isRead"}) {
    EXPECT_TRUE(message.contains(key)) << key;
  }

  const auto text = Cli({"messages"});
  EXPECT_EQ(text.exitStatus, 0);
  EXPECT_TRUE(text.output.starts_with("id    date                       from      to"))
      << text.output;
  EXPECT_NE(text.output.find(std::to_string(batchId) + "  "), std::string::npos);
  // The search starts at the zone offset because the time before it changes with each run.
  EXPECT_NE(text.output.find("+03:30  30001234  09121234567,09351234567  1  "), std::string::npos)
      << text.output;
  EXPECT_TRUE(text.output.ends_with("  hello\n")) << text.output;
}

TEST_F(CliAgainstSandbox, MessagesAllPagesThroughTheInbox) {
  // One message a page makes --all ask again for each of them. The four are the three read and the
  // one unread message that the inbox counts.
  const json all = CliJson({"messages", "--type", "in", "--count", "1", "--all"});
  EXPECT_EQ(all["complete"], true);
  ASSERT_EQ(all["messages"].size(), 4u);
  EXPECT_EQ(all["messages"][0]["messageTypeName"], "In");
  EXPECT_EQ(CliJson({"inbox", "--unread"})["count"], 0) << "listing read them";

  // Positions count from 1, so index 2 is the item at [1] of the full list. Messages 2 and 3 fill
  // the page of two, and a full page cannot be called the end.
  const json second = CliJson({"messages", "--type", "in", "--index", "2", "--count", "2"});
  ASSERT_EQ(second["messages"].size(), 2u);
  EXPECT_EQ(second["messages"][0]["messageId"], all["messages"][1]["messageId"]);
  EXPECT_EQ(second["complete"], false);

  const auto none = Cli({"messages", "--type", "scheduled"});
  EXPECT_EQ(none.exitStatus, 0);
  EXPECT_EQ(none.output, "no messages\n");
}

TEST_F(CliAgainstSandbox, PasswordFromItsFileWinsAndNothingShowsIt) {
  // The variable holds a wrong password, so a successful login shows that the file was used.
  environment_["SMSDESK_PASSWORD"] = "not-the-password";
  // The second line must be ignored; as part of the password it would make the login fail.
  const auto file = Write("password", std::string(kDemoPassword) + "\nsecond line\n");
  const auto traced = Cli({"--trace", "credit", "--password-file", file.string()});
  EXPECT_EQ(traced.exitStatus, 0) << traced.errorOutput;
  EXPECT_EQ(traced.output, "credit  5000\n");
  // The trace shows the exchange with the password masked, and nothing else shows it.
  EXPECT_NE(traced.errorOutput.find("GetCredit"), std::string::npos);
  EXPECT_NE(traced.errorOutput.find("***"), std::string::npos);
  // The request's Content-Length would tell the password's length; the reply's is shown.
  const std::size_t reply = traced.errorOutput.find("HTTP/1.1 200");
  ASSERT_NE(reply, std::string::npos) << traced.errorOutput;
  // Everything before the reply's status line is the request. The two are checked apart because
  // the length is masked in one and shown in the other.
  const std::string request = traced.errorOutput.substr(0, reply);
  EXPECT_NE(request.find("Content-Length: ***\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("Content-Length: 1"), std::string::npos) << request;
  EXPECT_TRUE(std::regex_search(traced.errorOutput.substr(reply), std::regex("Content-Length: [0-9]+")))
      << traced.errorOutput.substr(reply);
  for (const std::string& shown : {traced.output, traced.errorOutput, sandbox_->Log()}) {
    EXPECT_EQ(shown.find(kDemoPassword), std::string::npos) << shown;
  }

  // "-" reads the first line of standard input.
  const auto piped = Cli({"credit", "--password-file", "-"}, std::string(kDemoPassword) + "\n");
  EXPECT_EQ(piped.exitStatus, 0) << piped.errorOutput;
  EXPECT_EQ(piped.output, "credit  5000\n");

  environment_["SMSDESK_PASSWORD"] = kDemoPassword;
  // The variable turns the trace on without --trace, and the masking has to hold for a send as
  // well.
  environment_["SMSDESK_TRACE"] = "1";
  const auto send = Cli({"send", "--from", kDemoLine, "--to", "09121234567", "--text", "x"});
  EXPECT_EQ(send.exitStatus, 0);
  EXPECT_NE(send.errorOutput.find("SendBatchSms"), std::string::npos);
  EXPECT_EQ(send.errorOutput.find(kDemoPassword), std::string::npos);
  EXPECT_EQ(send.output.find(kDemoPassword), std::string::npos);
}

TEST_F(CliAgainstSandbox, UserAndEndpointFromTheSettingsFile) {
  Write(".config/smsdesk/smsdesk.conf", "user = demo\nendpoint = " + sandbox_->EndpointUrl() +
                                            "\nshade = blue\n");
  // std::nullopt removes a variable altogether, so user and endpoint can come only from the file;
  // the password still comes from the environment.
  environment_["SMSDESK_USER"] = std::nullopt;
  environment_["SMSDESK_ENDPOINT"] = std::nullopt;
  const auto result = Cli({"credit"});
  EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
  EXPECT_EQ(result.output, "credit  5000\n");
  // An unknown key costs one warning line and nothing else: the keys around it still apply.
  EXPECT_TRUE(IsOneErrorLine(result.errorOutput));
  EXPECT_NE(result.errorOutput.find("unknown key \"shade\""), std::string::npos);

  // --user wins over the file, and the refusal is the service's.
  EXPECT_EQ(Cli({"credit", "--user", "nobody"}).exitStatus, 1);
}

TEST_F(CliAgainstSandbox, NoColourWhenOutputIsNotATerminal) {
  // A terminal type that can show colour, so that the pipe is the reason for plain output.
  environment_["TERM"] = "xterm-256color";
  const auto result = Cli({"delivery", "999999"});
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

TEST_F(CliAgainstSandbox, PasswordIsAskedOnTheTerminalWithEchoOff) {
  environment_["SMSDESK_PASSWORD"] = std::nullopt;
  environment_["TERM"] = "dumb";
  const std::string prompt = std::string("Password for ") + kDemoUser + ": ";
  // A typo erased with backspace on the way.
  const TerminalSessionResult typed = RunOnTerminal(
      {SMSDESK_CLI_EXECUTABLE, "credit"}, environment_, prompt, std::string(kDemoPassword) + "x\x7f\r");
  EXPECT_TRUE(typed.asked) << typed.screen;
  EXPECT_TRUE(typed.echoOffWhileAsked);
  EXPECT_EQ(typed.exitStatus, 0) << typed.screen;
  EXPECT_NE(typed.screen.find("credit  5000"), std::string::npos) << typed.screen;
  EXPECT_EQ(typed.screen.find(kDemoPassword), std::string::npos) << "echoed: " << typed.screen;

  const TerminalSessionResult cancelled =
      RunOnTerminal({SMSDESK_CLI_EXECUTABLE, "credit"}, environment_, prompt, "dem\x03");
  EXPECT_TRUE(cancelled.asked);
  EXPECT_EQ(cancelled.exitStatus, 2);
  EXPECT_NE(cancelled.screen.find("no password typed"), std::string::npos) << cancelled.screen;
  EXPECT_EQ(sandbox_->Log().find("dem\n"), std::string::npos);
}

TEST_F(CliAgainstSandbox, ColourOnlyOnATerminal) {
  environment_["TERM"] = "xterm-256color";
  const TerminalSessionResult coloured =
      RunOnTerminal({SMSDESK_CLI_EXECUTABLE, "credit"}, environment_, "", "");
  EXPECT_EQ(coloured.exitStatus, 0);
  EXPECT_NE(coloured.screen.find("\x1b[1m"), std::string::npos) << coloured.screen;

  // NO_COLOR counts when present, whatever its value, the empty one too.
  for (const char* value : {"1", ""}) {
    environment_["NO_COLOR"] = value;
    const TerminalSessionResult plain =
        RunOnTerminal({SMSDESK_CLI_EXECUTABLE, "credit"}, environment_, "", "");
    EXPECT_EQ(plain.screen.find('\x1b'), std::string::npos) << "NO_COLOR=" << value;
    // An explicit --color always outranks NO_COLOR.
    const TerminalSessionResult forced =
        RunOnTerminal({SMSDESK_CLI_EXECUTABLE, "credit", "--color", "always"}, environment_, "", "");
    EXPECT_NE(forced.screen.find("\x1b[1m"), std::string::npos) << forced.screen;
  }
  // The variable must be removed, not emptied, since an empty one still counts. Only then does the
  // plain output below show that --color never works by itself.
  environment_["NO_COLOR"] = std::nullopt;
  const TerminalSessionResult never =
      RunOnTerminal({SMSDESK_CLI_EXECUTABLE, "--color", "never", "credit"}, environment_, "", "");
  EXPECT_EQ(never.screen.find('\x1b'), std::string::npos) << never.screen;
  EXPECT_NE(Cli({"credit", "--color", "always"}).output.find("\x1b[1m"), std::string::npos)
      << "always: even into a pipe";
}

}  // namespace
