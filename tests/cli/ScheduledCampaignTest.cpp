// Scheduled campaigns through the real smsdesk-cli against the real sandbox, with "now"
// fixed by SMSDESK_NOW: nothing goes before its time or outside its send window, everything
// goes once after, two run-due at once send each batch once, an expired campaign sends no
// more, and times are read and shown in the campaign's zone and calendar.
#include <algorithm>
#include <future>
#include <set>

#include "CliHarness.h"

namespace {

using nlohmann::json;

// Time is whatever SMSDESK_NOW says, so a test moves the clock by setting it and never waits for
// it. Results are measured at the sandbox, by the credit taken since SetUp (1 for each recipient)
// and by the sent list, not just by what the campaign command reports.
class ScheduledCampaign : public CliHarness {
 protected:
  // The base comes first because home_ and environment_ are used here. The credit is read last,
  // since that already runs the CLI against the sandbox with these settings.
  void SetUp() override {
    CliHarness::SetUp();
    StartSandbox("1");
    environment_["SMSDESK_TIME_ZONE"] = "Asia/Tehran";
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    Write(".config/smsdesk/smsdesk.conf", "listing-recheck-ms = 20\n");
    initialCredit_ = Credit();
  }

  double Credit() { return CliJson({"credit"})["credit"].get<double>(); }

  // recipients numbers from 09120000000 on, in a plain list.
  void New(const std::string& name, std::size_t recipients, std::vector<std::string> schedule) {
    // The index is padded to seven digits: 42 becomes 09120000042. Indexes must stay within seven
    // digits, or the padding length would wrap below zero. Campaigns made in one test share their
    // first numbers.
    std::string list;
    for (std::size_t at = 0; at < recipients; ++at) {
      const std::string digits = std::to_string(at);
      list += "0912" + std::string(7 - digits.size(), '0') + digits + "\n";
    }
    // The name is part of the text, which is how Sent tells one campaign's messages from
    // another's.
    std::vector<std::string> arguments{"campaign", "new", name, "--from", kDemoLine, "--to-file",
                                       Write(name + ".txt", list).string(), "--text", "Hello from " + name};
    arguments.insert(arguments.end(), schedule.begin(), schedule.end());
    CliJson(arguments);
  }

  // SMSDESK_NOW stays set after the call, so later commands in the test, Credit included, run at
  // that time too.
  json RunDue(const std::string& now, int status = 0) {
    environment_["SMSDESK_NOW"] = now;
    return CliJson({"campaign", "run-due"}, status);
  }

  // How many messages the sandbox lists with this text, counting each recipient.
  std::size_t Sent(const std::string& text) {
    std::size_t sent = 0;
    const json listed = CliJson({"messages", "--type", "out", "--from", kDemoLine, "--all", "--count", "1000"});
    for (const json& message : listed["messages"]) {
      if (message["content"] != text) continue;
      const std::string receivers = message["receiver"];
      // One listed message may hold several receivers parted by commas: two commas mean three
      // recipients.
      sent += static_cast<std::size_t>(std::count(receivers.begin(), receivers.end(), ',')) + 1;
    }
    return sent;
  }

  double initialCredit_ = 0;
};

TEST_F(ScheduledCampaign, NothingGoesBeforeItsTimeAndEverythingOnceAfter) {
  // The time has no offset, so it is read in the campaign's zone: 09:00 in Tehran is 05:30 UTC.
  // The times given as "now" carry +03:30 themselves.
  New("spring", 250, {"--at", "2027-01-05T09:00"});
  EXPECT_EQ(RunDue("2027-01-05T08:59+03:30")["campaigns"].size(), 0u);
  environment_["SMSDESK_NOW"] = "2027-01-05T08:59+03:30";
  // run-due passes over a campaign that is not due and succeeds; naming the campaign has to be
  // refused with status 2 and the time it waits for.
  const auto early = Cli({"campaign", "run", "spring"});
  EXPECT_EQ(early.exitStatus, 2) << early.errorOutput;
  EXPECT_NE(early.errorOutput.find("scheduled for 2027-01-05 09:00 Asia/Tehran"), std::string::npos)
      << early.errorOutput;
  EXPECT_EQ(Credit(), initialCredit_);

  // The scheduled minute itself counts as due.
  const json due = RunDue("2027-01-05T09:00+03:30");
  ASSERT_EQ(due["campaigns"].size(), 1u) << due;
  EXPECT_EQ(due["campaigns"][0]["end"], "done");
  EXPECT_EQ(due["campaigns"][0]["sent"], 250);
  EXPECT_EQ(RunDue("2027-01-05T09:01+03:30")["campaigns"].size(), 0u) << "finished: nothing is due";
  // Credit and sent list are checked separately: a batch sent twice would show in both, whatever
  // the campaign reports.
  EXPECT_EQ(Credit(), initialCredit_ - 250);
  EXPECT_EQ(Sent("Hello from spring"), 250u);
}

TEST_F(ScheduledCampaign, AMachineOffAtTheTimeSendsAtTheNextLookAndNowSendsEarly) {
  New("late", 100, {"--at", "2027-01-05T09:00"});
  // Two days late is still due, because this campaign was given no expiry.
  EXPECT_EQ(RunDue("2027-01-07T14:00+03:30")["campaigns"][0]["end"], "done");
  New("early", 100, {"--at", "2027-01-09T09:00"});
  environment_["SMSDESK_NOW"] = "2027-01-07T14:00+03:30";
  EXPECT_EQ(CliJson({"campaign", "run", "early", "--now"})["sent"], 100);
  EXPECT_EQ(Credit(), initialCredit_ - 200);
}

TEST_F(ScheduledCampaign, AWindowThatExcludesNowSendsNothing) {
  // With a window and no start time, the window alone holds it back.
  New("daytime", 150, {"--window", "09:00-17:00"});
  EXPECT_EQ(RunDue("2027-01-05T20:00+03:30")["campaigns"].size(), 0u);
  environment_["SMSDESK_NOW"] = "2027-01-05T20:00+03:30";
  // --now passes over a start time, as the "early" campaign shows, but not over the window. At
  // 20:00 today's window has closed, so the next opening is 09:00 the day after.
  for (const std::vector<std::string>& run : {std::vector<std::string>{"campaign", "run", "daytime"},
                                              {"campaign", "run", "daytime", "--now"}}) {
    const auto refused = Cli(run);
    EXPECT_EQ(refused.exitStatus, 2) << refused.errorOutput;
    EXPECT_NE(refused.errorOutput.find("may go on from 2027-01-06 09:00 Asia/Tehran"), std::string::npos)
        << refused.errorOutput;
  }
  EXPECT_EQ(Credit(), initialCredit_);
  EXPECT_EQ(RunDue("2027-01-06T09:00+03:30")["campaigns"][0]["end"], "done");
  EXPECT_EQ(Credit(), initialCredit_ - 150);
}

TEST_F(ScheduledCampaign, TwoRunDueAtOnceSendEachBatchOnce) {
  New("both", 900, {"--at", "2027-01-05T09:00"});
  // Set once before either thread starts. RunDue would write to environment_ from both threads at
  // the same time, so the threads call Cli directly.
  environment_["SMSDESK_NOW"] = "2027-01-05T09:00+03:30";
  auto first = std::async(std::launch::async, [&] { return Cli({"campaign", "run-due", "--json"}); });
  auto second = std::async(std::launch::async, [&] { return Cli({"campaign", "run-due", "--json"}); });
  // Which run finishes the campaign, and what the other one reports, depends on timing. The check
  // therefore asks for "done" from at least one of them, and leaves it to the totals of 900 to
  // show that no batch went twice or was lost.
  std::set<std::string> ends;
  for (auto* run : {&first, &second}) {
    const auto result = run->get();
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    const json document = json::parse(result.output);
    for (const json& campaign : document["campaigns"]) ends.insert(campaign["end"]);
  }
  EXPECT_TRUE(ends.contains("done")) << json(ends);
  EXPECT_EQ(Credit(), initialCredit_ - 900);
  EXPECT_EQ(Sent("Hello from both"), 900u);
}

TEST_F(ScheduledCampaign, AnExpiredCampaignGivesUpWhatIsUnsent) {
  New("short", 100, {"--at", "2027-01-05T09:00", "--expire", "2027-01-05T10:00"});
  // Half an hour past the expiry with nothing sent yet: the campaign is reported once, as
  // "expired", and the look a minute later finds nothing due.
  const json due = RunDue("2027-01-05T10:30+03:30");
  ASSERT_EQ(due["campaigns"].size(), 1u) << due;
  EXPECT_EQ(due["campaigns"][0]["end"], "expired");
  EXPECT_EQ(RunDue("2027-01-05T10:31+03:30")["campaigns"].size(), 0u);
  const json status = CliJson({"campaign", "status", "short"});
  EXPECT_EQ(status["schedule"]["expired"].is_string(), true) << status;
  EXPECT_EQ(Credit(), initialCredit_);

  // The list file left by New is a good one, so the expiry lying before the start is what gets
  // refused.
  const auto refused = Cli({"campaign", "new", "bad", "--from", kDemoLine, "--to-file", (home_ / "short.txt").string(), "--text", "x",
                            "--at", "2027-01-05T09:00", "--expire", "2027-01-05T08:00"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.errorOutput.find("--expire 2027-01-05T08:00 is not after"), std::string::npos)
      << refused.errorOutput;
}

TEST_F(ScheduledCampaign, TimesAreReadAndShownInTheCampaignsZoneAndCalendar) {
  environment_["SMSDESK_TIME_ZONE"] = "Europe/Berlin";
  New("berlin", 1, {"--at", "2027-03-28T09:00", "--window", "08:00-18:00"});
  const json status = CliJson({"campaign", "status", "berlin"});
  // Berlin is at +02:00 by 09:00 that day, giving 07:00 UTC; the winter offset in force at
  // midnight would give 08:00.
  EXPECT_EQ(status["schedule"]["scheduledFor"], "2027-03-28T07:00:00.000Z") << status;  // summer time began at 02:00
  EXPECT_EQ(status["schedule"]["timeZone"], "Europe/Berlin");

  environment_["SMSDESK_TIME_ZONE"] = "Asia/Tehran";
  // A Solar Hijri date in Persian digits, the same moment as 2027-01-05 09:00, which the second
  // status below shows.
  New("yalda", 1, {"--at", "۱۴۰۵/۱۰/۱۵ ۰۹:۰۰"});
  environment_["LANG"] = "fa_IR.UTF-8";
  // LC_ALL and LC_TIME take precedence over LANG, so a value inherited for either could hide the
  // locale under test.
  environment_["LC_ALL"] = std::nullopt;
  environment_["LC_TIME"] = std::nullopt;
  const auto shown = Cli({"campaign", "status", "yalda"});
  EXPECT_NE(shown.output.find("1405/10/15 09:00 Asia/Tehran"), std::string::npos) << shown.output;
  // Only the locale changes between the two commands: the calendar belongs to the display, not to
  // the stored time.
  environment_["LANG"] = "C.UTF-8";
  const auto iso = Cli({"campaign", "status", "yalda"});
  EXPECT_NE(iso.output.find("2027-01-05 09:00 Asia/Tehran"), std::string::npos) << iso.output;

  const auto refused = Cli({"campaign", "new", "x", "--from", kDemoLine, "--to-file", (home_ / "yalda.txt").string(), "--text", "x",
                            "--at", "tomorrow"});
  EXPECT_EQ(refused.exitStatus, 2);
  // The message has to name the option at fault, since the rest of the command is well formed.
  EXPECT_NE(refused.errorOutput.find("--at: "), std::string::npos) << refused.errorOutput;
}

}  // namespace
