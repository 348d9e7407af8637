// What a campaign can become besides sent, run by the real smsdesk-cli against the sandbox: a
// wrong sender line refused batch after batch, then its unsent recipients planned anew, the
// broken campaign cancelled and deleted; a run stopped by the daily limit; the cost asked
// about on a terminal; and old journal rows purged.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "CampaignFixture.h"
#include "TerminalSession.h"

namespace {

using namespace campaign_testing;
using nlohmann::json;

// Takes campaigns past a plain send by running the CLI as a child process and checking its exit
// status, error text, JSON and terminal screen. A test starts a sandbox with a chosen credit,
// stores and runs a campaign, then asks later commands what the earlier ones left behind. The
// commands share no memory: the sandbox, environment_ and the state under home_ link them, so
// their order matters. In these tests status 2 means a command was refused outright, and 1 a run
// that left recipients unsent.
class CampaignLifecycle : public Campaign {
 protected:
  // 30 customers with a name each.
  std::filesystem::path SmallList() {
    std::string csv = "name,mobile\n";
    for (std::size_t at = 0; at < 30; ++at) csv += "Customer " + std::to_string(at) + "," + Number(at) + "\n";
    return Write("small.csv", csv);
  }

  // RunOnTerminal needs the whole command line, program first, while Cli takes the arguments
  // alone.
  std::vector<std::string> OnTerminal(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), SMSDESK_CLI_EXECUTABLE);
    return arguments;
  }

  // Runs SQL on the journal's file, as another program would.
  void OnJournal(const std::string& sql) {
    // Call this only after a command has created the journal: sqlite3_open makes an empty database
    // when the file is missing, and the SQL would then find no table. A failed ASSERT here returns
    // from this helper, not from the test that called it.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home_ / "state/smsdesk/sending.sqlite").c_str(), &database), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // error stays null when the SQL succeeds, and sqlite3_free does nothing with null.
    sqlite3_free(error);
    sqlite3_close(database);
  }
};

TEST_F(CampaignLifecycle, AWrongSenderIsRepairedFromTheUnsentThenCancelledAndDeleted) {
  StartSandboxWith(100000);
  const auto made = Cli({"campaign", "new", "wrong", "--from", "30009999", "--csv", SmallList().string(), "--text",
                         "Hi {name}"});
  ASSERT_EQ(made.exitStatus, 0) << made.errorOutput;
  const auto first = Cli({"campaign", "run", "wrong"});
  EXPECT_EQ(first.exitStatus, 1);
  const std::string refusedWith = "some batches were refused, the first with code ";
  const std::size_t named = first.errorOutput.find(refusedWith);
  ASSERT_NE(named, std::string::npos) << first.errorOutput;
  const std::size_t start = named + refusedWith.size();
  // Takes the characters between the phrase and the next space, so "with code 17 and" would give
  // "17". The code is kept as text to be searched for in the second run's message.
  const std::string code = first.errorOutput.substr(start, first.errorOutput.find(' ', start) - start);
  EXPECT_NE(code, "0");
  // Run again with every batch settled, it still names the code that refused them.
  const auto again = Cli({"campaign", "run", "wrong"});
  EXPECT_EQ(again.exitStatus, 1);
  // The space after the code keeps a short code from matching the start of a longer one.
  EXPECT_NE(again.errorOutput.find("the first with code " + code + " "), std::string::npos) << again.errorOutput;
  EXPECT_EQ(CliJson({"campaign", "status", "wrong"})["refused"], 30);

  // No list is given: the numbers and their name fields come from the stored campaign, which is
  // why {name} can still be filled in a new text. The same command cancels the source, so its
  // recipients cannot be sent to from both.
  const json fixed = CliJson({"campaign", "new", "fixed", "--from-campaign", "wrong", "--unsent", "--from", kLine,
                              "--text", "Hello {name}"});
  EXPECT_EQ(fixed["command"], "campaign new");
  EXPECT_EQ(fixed["recipients"], 30);
  EXPECT_EQ(fixed["from"], kLine);
  EXPECT_EQ(fixed["cancelled"], "wrong");
  const json wrong = CliJson({"campaign", "status", "wrong"});
  EXPECT_FALSE(wrong["cancelled"].is_null());
  const auto cancelledRun = Cli({"campaign", "run", "wrong"});
  EXPECT_EQ(cancelledRun.exitStatus, 2);
  EXPECT_NE(cancelledRun.errorOutput.find("was cancelled"), std::string::npos) << cancelledRun.errorOutput;

  EXPECT_EQ(Cli({"campaign", "run", "fixed"}).exitStatus, 0);
  const json report = CliJson({"campaign", "report", "fixed"});
  ASSERT_EQ(report["recipients"].size(), 30u);
  EXPECT_EQ(report["recipients"][0]["fields"]["name"], "Customer 0");
  // A multiset keeps repeats, so 30 entries with Number(7) once show that the refused run left
  // nothing in the service's list and the repaired one sent no number twice. Listed needs charged
  // as an argument, but its value is not checked here.
  std::size_t charged = 0;
  const std::multiset<std::string> listed = Listed(charged);
  EXPECT_EQ(listed.size(), 30u);
  EXPECT_EQ(listed.count(Number(7)), 1u);
  // Every recipient of "fixed" was sent to, so the unsent set is empty, and that is an error
  // rather than an empty campaign.
  const auto nothingLeft = Cli({"campaign", "new", "fixed-again", "--from-campaign", "fixed", "--unsent"});
  EXPECT_EQ(nothingLeft.exitStatus, 2);
  EXPECT_NE(nothingLeft.errorOutput.find("no refused or pending recipients"), std::string::npos);
  EXPECT_EQ(Cli({"campaign", "new", "x", "--from-campaign", "wrong"}).exitStatus, 2) << "--unsent is needed";

  // Deleted, the campaign is gone; the journal's rows of its sends and the other's report stay.
  const std::size_t rows = CliJson({"history", "--count", "1000"})["batches"].size();
  const json deleted = CliJson({"campaign", "delete", "wrong"});
  EXPECT_EQ(deleted["command"], "campaign delete");
  const json list = CliJson({"campaign", "list"});
  // One campaign left also shows that the two refused "campaign new" commands above stored
  // nothing.
  ASSERT_EQ(list["campaigns"].size(), 1u);
  EXPECT_EQ(list["campaigns"][0]["name"], "fixed");
  EXPECT_EQ(CliJson({"history", "--count", "1000"})["batches"].size(), rows);
  EXPECT_EQ(CliJson({"campaign", "report", "fixed"})["recipients"].size(), 30u);
  EXPECT_EQ(Cli({"campaign", "status", "wrong"}).exitStatus, 2);
}

TEST_F(CampaignLifecycle, ACampaignBeingRunIsNeitherCancelledNorDeleted) {
  StartSandboxWith(100000);
  ASSERT_EQ(Cli({"campaign", "new", "slow", "--from", kLine, "--csv", SmallList().string(), "--text", "Hi {name}"})
                .exitStatus,
            0);
  // Each name makes a text of its own, so the 30 recipients are 30 batches, and one batch a minute
  // keeps the runner alive while the other commands are tried.
  const pid_t runner = SpawnCli({"campaign", "run", "slow", "--rate", "1"});
  // The first batch goes at once, the second a minute later.
  for (int wait = 0; wait < 200 && CliJson({"campaign", "status", "slow"}).value("sent", 0) == 0; ++wait) {
    // Polls until the first batch is recorded, giving up after 200 pauses of 50 ms, about 10 s
    // plus the time of the status calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const char* action : {"cancel", "delete"}) {
    const auto refused = Cli({"campaign", action, "slow"});
    EXPECT_EQ(refused.exitStatus, 2) << action;
    EXPECT_NE(refused.errorOutput.find("is being run by another program"), std::string::npos) << refused.errorOutput;
  }
  kill(runner, SIGINT);
  int status = 0;
  // The runner must have ended before the cancel below, which would otherwise be refused like the
  // ones above.
  waitpid(runner, &status, 0);
  // 130 is 128 plus SIGINT's number, 2, returned by the program itself. Had the signal killed it,
  // WEXITSTATUS would give 0.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const auto cancelled = Cli({"campaign", "cancel", "slow"});
  EXPECT_EQ(cancelled.exitStatus, 0) << cancelled.errorOutput;
  // One of the 30 was sent before the interrupt, which leaves 29.
  EXPECT_NE(cancelled.output.find("29 recipients left will not be sent to"), std::string::npos) << cancelled.output;
  EXPECT_EQ(Cli({"campaign", "delete", "slow"}).exitStatus, 0);
}

TEST_F(CampaignLifecycle, TheDailyLimitSaysWhenToRunAgain) {
  // The credit is ample, so only the daily limit of 150 can stop the run: the first 100 recipients
  // fit, and a second hundred would make 200.
  StartSandboxWith(100000, {}, 150);
  New({"--csv", WriteCsv().string()});
  const auto run = Cli({"campaign", "run", "spring"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errorOutput.find("stopped by code 4"), std::string::npos) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("daily limit"), std::string::npos) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("after midnight by the service's clock"), std::string::npos) << run.errorOutput;
  EXPECT_EQ(CliJson({"campaign", "status", "spring"})["sent"], 100);
}

// On a terminal, run shows the cost beside the credit and asks; no sends nothing, --yes and a
// run without a terminal do not ask.
TEST_F(CampaignLifecycle, OnATerminalRunAsksWithTheCostBesideTheCredit) {
  StartSandboxWith(5000);
  const json plan = CliJson({"campaign", "new", "spring", "--from", kLine, "--csv", WriteCsv().string(), "--text",
                             "Our {city} shop opens on Friday"});
  EXPECT_EQ(plan["creditCovers"], 5000);
  // A bare Enter takes the default answer, no. Declining is not a failure, so the status is 0, and
  // the unchanged credit below proves that nothing went out.
  const auto declined = RunOnTerminal(OnTerminal({"campaign", "run", "spring"}), environment_, "Send them?", "\n");
  EXPECT_TRUE(declined.asked) << declined.screen;
  EXPECT_EQ(declined.exitStatus, 0);
  EXPECT_NE(declined.screen.find("100 batches to 10000 recipients cost 10000 SMS parts"), std::string::npos)
      << declined.screen;
  EXPECT_NE(declined.screen.find("the credit of 5000 covers 5000 of the 10000 recipients"), std::string::npos)
      << declined.screen;
  EXPECT_NE(declined.screen.find("nothing was sent"), std::string::npos) << declined.screen;
  EXPECT_EQ(Credit(), 5000);

  // The declined run left the campaign whole, so it can be run again. At 100 parts a batch, 50
  // batches use up the 5000.
  const auto accepted = RunOnTerminal(OnTerminal({"campaign", "run", "spring"}), environment_, "Send them?", "y\n");
  EXPECT_EQ(accepted.exitStatus, 1) << accepted.screen;  // the credit runs out half-way
  EXPECT_EQ(Credit(), 0);

  // With no prompt to wait for, nothing is typed. The credit is already 0, so the run stops with
  // code 8 instead of asking.
  const auto yes = RunOnTerminal(OnTerminal({"campaign", "run", "spring", "--yes"}), environment_, "", "");
  EXPECT_EQ(yes.screen.find("Send them?"), std::string::npos) << yes.screen;
  EXPECT_NE(yes.screen.find("stopped by code 8"), std::string::npos) << yes.screen;
}

// Ctrl+C on the terminal of a run of several calls at once lets the calls in flight finish.
TEST_F(CampaignLifecycle, CtrlCWithSeveralCallsAtOnceSaysTheBatchesInFlight) {
  StartSandboxWith(100000);
  New({"--csv", WriteCsv().string()});
  // The Ctrl+C byte is typed once the progress shows two batches. At 120 batches a minute the
  // 10000 recipients need most of a minute, so the run is still going by then, and --yes keeps the
  // cost question from holding it up.
  const auto stopped = RunOnTerminal(OnTerminal({"campaign", "run", "spring", "--parallel", "4", "--rate", "120", "--yes"}),
                                     environment_, "batches 2/", "\x03");
  EXPECT_EQ(stopped.exitStatus, 130) << stopped.screen;
  EXPECT_NE(stopped.screen.find("interrupted: the batches in flight were finished and recorded"), std::string::npos)
      << stopped.screen;
  const json status = CliJson({"campaign", "status", "spring"});
  EXPECT_GT(status.value("sent", 0u), 0u);
  // The fallback values are chosen to fail: a missing "sent" reads as 0 and a missing "unknown" as
  // 1.
  EXPECT_EQ(status.value("unknown", 1u), 0u);
}

// Rows older than the day given go with their recipients, unless a campaign holds them.
TEST_F(CampaignLifecycle, HistoryPurgeRemovesOldRowsNoCampaignNeeds) {
  StartSandboxWith(100000);
  for (const char* number : {"09121111111", "09122222222"}) {
    ASSERT_EQ(Cli({"send", "--from", kLine, "--to", number, "--text", "hi"}).exitStatus, 0);
  }
  ASSERT_EQ(Cli({"campaign", "new", "kept", "--from", kLine, "--csv", SmallList().string(), "--text", "Hi"}).exitStatus,
            0);
  ASSERT_EQ(Cli({"campaign", "run", "kept"}).exitStatus, 0);
  ASSERT_EQ(Cli({"send", "--from", kLine, "--to", "09123333333", "--text", "today"}).exitStatus, 0);
  // Backdates three rows, the two single sends and the campaign's batch, and leaves the one whose
  // text is 'today'. The purge should then remove two and keep one, so that two remain in the
  // history.
  OnJournal("UPDATE batches SET written_utc = '2020-06-01T10:00:00.000Z' WHERE text != 'today'");

  const json purged = CliJson({"history", "purge", "--before", "2021-01-01"});
  EXPECT_EQ(purged["command"], "history purge");
  EXPECT_EQ(purged["removed"], 2);
  EXPECT_EQ(purged["kept"], 1);  // the campaign's one batch
  const json history = CliJson({"history", "--count", "100"});
  ASSERT_EQ(history["batches"].size(), 2u);
  for (const json& batch : history["batches"]) EXPECT_NE(batch["recipients"][0], "09121111111");
  EXPECT_EQ(CliJson({"campaign", "report", "kept"})["recipients"].size(), 30u);
  // A second purge finds only the row the campaign holds, so it removes nothing.
  EXPECT_EQ(CliJson({"history", "purge", "--before", "2021-01-01"})["removed"], 0);
  // A day still to come is refused, since it would take in today's rows too.
  const auto tooNew = Cli({"history", "purge", "--before", "2999-01-01"});
  EXPECT_EQ(tooNew.exitStatus, 2);
}

}  // namespace
