// Received messages through the real smsdesk-cli against the real sandbox: kept once each,
// linked to the campaign a reply answers, keyword replies opted out, the sandbox's replies
// repeatable, and a sync broken half-way completed by the next.
#include <chrono>
#include <set>
#include <thread>
#include <utility>

#include "CliHarness.h"

namespace {

using nlohmann::json;

// The demo account's password hash, as the demo accounts file has it.
constexpr char kDemoHash[] =
    "pbkdf2-sha256:10000:45695b18c0ee5ce32e0f121b3e15a3ec:2a8c6ce5119f113e75d346ef7c747ace99b9f6f147bc38a497ce9920ccbd0ccd";

// StartWith has to run before the other helpers do, since it starts the sandbox and points the CLI
// at it. Each helper then runs the CLI as a user would. What the tests check goes sandbox, "inbox
// sync", store, "inbox list", so Messages shows nothing that a sync has not kept first. The tests
// share state through environment_: a changed XDG_STATE_HOME gives the CLI an empty store while
// the sandbox keeps its messages.
class Inbox : public CliHarness {
 protected:
  // The demo account with these received lines ("SENDER LINE read|unread TEXT").
  void StartWith(const std::vector<std::string>& received, std::vector<std::string> options = {}) {
    // The line here has to be kDemoLine's number, which the campaigns send from. Credit and daily
    // limit lie far above the 30 recipients of the largest campaign here, so neither can stop a
    // run.
    std::string accounts = std::string("account demo\npassword-hash ") + kDemoHash +
                           "\ncredit 100000\ntariff 1\ndaily-limit 100000\nline 30001234 private active flash line\n";
    for (const std::string& line : received) accounts += "received " + line + "\n";
    const std::filesystem::path file = Write("accounts.txt", accounts);
    // At a scale of 1000 a sandbox minute passes in about 60 ms, which lets the tests wait for
    // replies that come minutes after delivery.
    options.insert(options.begin(), {"--accounts", file.string(), "--time-scale", "1000"});
    // On a second call in one test the new process is started before the old one is destroyed, so
    // the endpoint has to be read again from the new one.
    sandbox_ = std::make_unique<test_support::SandboxProcess>(SANDBOX_EXECUTABLE, options);
    environment_["SMSDESK_ENDPOINT"] = sandbox_->EndpointUrl();
    Write(".config/smsdesk/smsdesk.conf", "listing-recheck-ms = 20\n");
  }

  json Messages(std::vector<std::string> filters = {}) {
    filters.insert(filters.begin(), {"inbox", "list"});
    return CliJson(filters)["messages"];
  }

  // Campaign NAME to these numbers from the demo line, made and run.
  void RunCampaign(const std::string& name, const std::vector<std::string>& numbers) {
    std::string list;
    for (const std::string& number : numbers) list += number + "\n";
    const std::filesystem::path file = Write(name + ".txt", list);
    // ASSERT_EQ returns from this helper alone: a failed "new" skips the run, but the calling test
    // goes on with the failure recorded.
    ASSERT_EQ(Cli({"campaign", "new", name, "--from", kDemoLine, "--to-file", file.string(), "--text", "سلام"})
                  .exitStatus, 0);
    ASSERT_EQ(Cli({"campaign", "run", name}).exitStatus, 0);
  }

  // Syncs until at least count messages are kept (the sandbox's replies come a few of its
  // minutes after delivery), or gives up after a while.
  json SyncUntil(std::size_t count) {
    // The wait is on "total", which counts what earlier syncs kept too; "new" would start again
    // from zero at each attempt. The sleeps add up to 10 s at most (200 times 50 ms), and on
    // giving up the last answer is returned for the caller to check and print.
    json sync;
    for (int attempt = 0; attempt < 200; ++attempt) {
      sync = CliJson({"inbox", "sync"});
      if (sync["total"].get<std::size_t>() >= count) return sync;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return sync;
  }
};

// Tests lean on the details: the last entry is the newest and the one unread, the first is spelled
// with Arabic kaf and yeh for the search test, and none is an opt-out keyword.
const std::vector<std::string> kThree{"09121111111 30001234 read سلام، كتاب رسيد",
                                      "09122222222 30001234 read ارسال کی انجام می‌شود؟",
                                      "09123333333 30001234 unread ممنون"};

TEST_F(Inbox, SyncingTwiceKeepsEachMessageOnce) {
  StartWith(kThree);
  const json first = CliJson({"inbox", "sync"});
  EXPECT_EQ(first["command"], "inbox sync");
  EXPECT_EQ(first["new"], 3);
  EXPECT_EQ(first["total"], 3);
  EXPECT_EQ(first["optOuts"], json::array());
  const json second = CliJson({"inbox", "sync"});
  EXPECT_EQ(second["new"], 0);
  EXPECT_EQ(second["total"], 3);

  const json messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  // Three rows could still be one message kept three times; three different ids rule that out.
  std::set<int> ids;
  for (const json& message : messages) ids.insert(message["messageId"].get<int>());
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(messages[0]["from"], "09123333333");  // newest first
  EXPECT_EQ(messages[0]["to"], kDemoLine);
  // Still unread here after two syncs, though the listing has made it read at the service (see the
  // count at the end). The second sync must not overwrite the kept mark.
  EXPECT_EQ(messages[0]["read"], false);
  EXPECT_EQ(messages[0]["answers"], nullptr);
  EXPECT_EQ(messages[0]["contact"], nullptr);
  // A contact added later names the messages already kept from its number.
  ASSERT_EQ(Cli({"contacts", "add", "09123333333", "--name", "مریم"}).exitStatus, 0);
  const json named = Messages({"--from", "09123333333"});
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0]["contact"]["name"], "مریم");
  // The count of the service, as before: the sync listed them, so all are read there.
  EXPECT_EQ(CliJson({"inbox"})["count"], 3);
}

TEST_F(Inbox, ListFiltersAndMarksRead) {
  StartWith(kThree);
  ASSERT_EQ(CliJson({"inbox", "sync"})["new"], 3);
  const json unread = Messages({"--unread"});
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0]["text"], "ممنون");

  // Persian folding: the stored text has Arabic kaf and yeh, the search Persian ones.
  const json found = Messages({"--search", "کتاب رسید"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["from"], "09121111111");
  // The first word is in a kept text and the second in none, so one matching word must not be
  // enough.
  EXPECT_EQ(Messages({"--search", "کتاب نیامد"}).size(), 0u);
  // The international form has to find a sender stored as 09122222222.
  EXPECT_EQ(Messages({"--from", "+989122222222"}).size(), 1u);
  EXPECT_EQ(Messages({"--since", "2999-01-01"}).size(), 0u);
  EXPECT_EQ(Messages({"--since", "2000-01-01T00:00"}).size(), 3u);
  EXPECT_EQ(Cli({"inbox", "list", "--since", "yesterday"}).exitStatus, 2);

  // The id comes from the list taken before this command; the answer's "unread" is what remains,
  // here 1 - 1 = 0.
  const json read = CliJson({"inbox", "read", std::to_string(unread[0]["messageId"].get<int>())});
  EXPECT_EQ(read["unread"], 0);
  EXPECT_EQ(Messages({"--unread"}).size(), 0u);
  EXPECT_EQ(Cli({"inbox", "read", "999999"}).exitStatus, 2);
}

TEST_F(Inbox, KeywordReplyOptsItsSenderOutOfTheNextCampaign) {
  // The cases are a bare keyword, one in capitals with a trailing space, a keyword inside a longer
  // sentence, and a number in Persian digits. The sentence must not opt its sender out: the
  // keyword has to be the whole message, not a part of it.
  StartWith({"09121111111 30001234 unread لغو", "09122222222 30001234 unread STOP ",
             "09123333333 30001234 unread لغو کنید لطفا", "09124444444 30001234 unread ۱۱"});
  const json sync = CliJson({"inbox", "sync"});
  const auto optOuts = sync["optOuts"].get<std::set<std::string>>();
  EXPECT_EQ(optOuts, (std::set<std::string>{"09121111111", "09122222222", "09124444444"}));
  const json list = CliJson({"opt-out", "list"});
  // Searching the dumped text keeps the check independent of how the list document is laid out.
  EXPECT_NE(list.dump().find("09121111111"), std::string::npos);
  EXPECT_EQ(list.dump().find("09123333333"), std::string::npos);

  // One number has just opted out and the other has never written, so the plan must split them 1
  // and 1.
  const std::filesystem::path file = Write("spring.txt", "09121111111\n09125555555\n");
  const json plan = CliJson({"campaign", "new", "spring", "--from", kDemoLine, "--to-file", file.string(), "--text",
                             "سلام"});
  EXPECT_EQ(plan["optedOut"], 1);
  EXPECT_EQ(plan["recipients"], 1);
  ASSERT_EQ(Cli({"campaign", "run", "spring"}).exitStatus, 0);
  EXPECT_EQ(CliJson({"conversation", "09121111111"})["entries"].size(), 1u);  // its reply alone
  EXPECT_EQ(CliJson({"conversation", "09125555555"})["entries"].size(), 1u);  // the batch alone
}

TEST_F(Inbox, KeywordsComeFromTheSettingAndEmptyTurnsThemOff) {
  StartWith({"09121111111 30001234 unread لغو", "09122222222 30001234 unread بس"});
  Write(".config/smsdesk/smsdesk.conf", "opt-out-keywords =\n");
  EXPECT_EQ(CliJson({"inbox", "sync"})["optOuts"], json::array());
  EXPECT_EQ(CliJson({"opt-out", "list"}).dump().find("0912"), std::string::npos);

  // A fresh store makes both messages new again, so the second setting is judged without what the
  // first sync kept.
  environment_["XDG_STATE_HOME"] = (home_ / "another").string();
  // The separator is the Persian comma. The setting replaces the usual keywords rather than adding
  // to them: the first sender's word, which opts out by default, is no longer expected below.
  Write(".config/smsdesk/smsdesk.conf", "opt-out-keywords = بس، enough\n");
  EXPECT_EQ(CliJson({"inbox", "sync"})["optOuts"], json({"09122222222"}));
}

TEST_F(Inbox, ReplyIsLinkedToTheCampaignThatReachedItsSender) {
  // With a reply share of 1 both recipients answer, so waiting for exactly two messages is sound.
  StartWith({}, {"--replies", "1", "--seed", "7"});
  RunCampaign("spring", {"09121234567", "09127654321"});
  const json sync = SyncUntil(2);
  ASSERT_EQ(sync["total"], 2) << sync.dump();
  const json conversation = CliJson({"conversation", "09121234567"});
  // This refers into the named document above; taken straight from CliJson's temporary result it
  // would dangle.
  const json& entries = conversation["entries"];
  ASSERT_EQ(entries.size(), 2u) << conversation.dump();
  EXPECT_EQ(entries[0]["direction"], "sent") << conversation.dump();
  EXPECT_EQ(entries[0]["campaign"], "spring");
  EXPECT_EQ(entries[1]["direction"], "received");
  const json& answers = entries[1]["message"]["answers"];
  EXPECT_EQ(answers["campaign"], "spring");
  // The batch id ties the reply to the very batch that reached this sender, not just to a campaign
  // of that name.
  EXPECT_EQ(answers["batchId"], entries[0]["batchId"]);
  for (const json& message : Messages()) EXPECT_EQ(message["answers"]["campaign"], "spring") << message.dump();
}

TEST_F(Inbox, RepliesOfOneSeedAreTheSame) {
  std::vector<std::string> numbers;
  // Gives 30 numbers, 09120000010 to 09120000039.
  for (int i = 10; i < 40; ++i) numbers.push_back("091200000" + std::to_string(i));
  const auto replies = [&](const std::string& state) {
    // A store for each round lets both use the campaign name "spring" and keeps the first round's
    // replies out of the second's set.
    environment_["XDG_STATE_HOME"] = (home_ / state).string();
    StartWith({}, {"--replies", "0.5", "--seed", "42"});
    RunCampaign("spring", numbers);
    // The longest delay of a reply is a few of the sandbox's minutes: well past it, all are in.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Sender and text alone are compared, as a set, so ids, times and order of arrival may differ
    // between rounds.
    std::set<std::pair<std::string, std::string>> answered;
    EXPECT_EQ(CliJson({"inbox", "sync"})["command"], "inbox sync");
    for (const json& message : Messages()) answered.emplace(message["from"], message["text"]);
    return answered;
  };
  const auto first = replies("first");
  const auto second = replies("second");
  EXPECT_EQ(first, second);
  // Two empty sets would be equal as well, and so would two in which everyone replied. At a share
  // of 0.5 the count must lie strictly between 0 and 30 for the seed to have chosen anything.
  EXPECT_GT(first.size(), 0u);
  EXPECT_LT(first.size(), numbers.size());
}

TEST_F(Inbox, SyncBrokenHalfWayKeepsItsPagesAndTheNextCompletesIt) {
  // Three messages at two a page need two listings, and the second one fails: the first page is
  // kept and the third message is left for the next sync.
  StartWith(kThree, {"--page-limit", "2", "--fail-listing", "2"});
  const test_support::ProcessResult broken = Cli({"inbox", "sync"});
  EXPECT_NE(broken.exitStatus, 0);
  EXPECT_NE(broken.errorOutput.find("kept 2 new messages"), std::string::npos) << broken.errorOutput;
  EXPECT_EQ(Messages().size(), 2u);
  // The same sandbox goes on running, with its one failure spent. Only the missing message may
  // count as new: 2 kept + 1 = 3.
  const json next = CliJson({"inbox", "sync"});
  EXPECT_EQ(next["new"], 1);
  EXPECT_EQ(next["total"], 3);
}

TEST_F(Inbox, CountAloneStaysAsItWas) {
  StartWith(kThree);
  // No sync has run, so the count is the service's own: one of the three is unread.
  const json unread = CliJson({"inbox", "--unread"});
  EXPECT_EQ(unread["command"], "inbox");
  EXPECT_EQ(unread["count"], 1);
}

}  // namespace
