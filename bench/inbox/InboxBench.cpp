// Syncing received messages into the store beside reading the same GetMessages pages and
// keeping nothing, over loopback from an in-process sandbox; then listing 100,000 kept
// messages from the store. Prints each figure and whether its goal is met: the sync within
// 1.3 times the bare pages, the list under 100 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <smsdesk/Client.h>
#include <smsdesk/InboxDesk.h>
#include <smsdesk/SendJournal.h>

#include "../ScratchFolder.h"
#include "HttpServer.h"
#include "PasswordHash.h"
#include "SmsService.h"
#include "SoapEndpoint.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kUser[] = "bench";
constexpr char kPassword[] = "bench-pass";
// An odd count, which Median relies on: five sorted times have one true middle, at index 2.
constexpr int kRounds = 5;
constexpr double kSyncGoal = 1.3;
constexpr double kListGoalMs = 100;

// The text at index 3 is the one the search looks for. Texts are dealt by i % 6, so it falls on i
// = 3, 9, 15 and so on, 16,667 of the 100,000 messages.
const char* const kTexts[] = {"سلام، پیام شما رسید", "لطفاً فردا تماس بگیرید", "Thanks, got it", "كي ارسال مي‌شود؟",
                              "ممنون از پیگیری شما", "قیمت را بفرستید"};

std::string Accounts(std::size_t received) {
  std::string text = std::string("account ") + kUser + "\npassword-hash " +
                     sandbox::PasswordHash::Create(kPassword, sandbox::PasswordHash::kMinIterations).ToString() +
                     "\nstate active\ncredit 1000\nline 30001 private active flash Bench\n";
  // Sender and text together repeat every 15,000 messages, the least common multiple of 5,000
  // senders and 6 texts. The index at the end keeps messages 0 and 15,000 different all the same.
  // Message 5,003 comes from 09121000003 with the text at index 5, followed by 5003.
  for (std::size_t i = 0; i < received; ++i) {
    text += "received 0912" + std::to_string(1000000 + i % 5000) + " 30001 read " + kTexts[i % std::size(kTexts)] +
            " " + std::to_string(i) + "\n";
  }
  return text;
}

// Takes its own copy, so sorting leaves the caller's rounds in order. The list must not be empty,
// and an even count gives the upper of the two middle values: 4, 1, 3, 2 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// An in-process sandbox of one account holding this many received messages.
struct Service {
  explicit Service(std::size_t received)
      : service(sandbox::ParseAccounts(Accounts(received)), clock, {false, received, sandbox::kMaxListedMessages}),
        endpoint(service),
        server(endpoint, {"127.0.0.1", 0, 10s, 4}, nullptr) {
    // Port 0 lets the system pick a free port, so the address is known only once the server is up.
    // That is why the client is optional and built here, not in the initializer list.
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = server.Url();
    client.emplace(settings);
  }
  // The order of these members matters: each of the next three is built from the one before it,
  // and members are built in the order declared. Destruction runs backwards, so the client and the
  // server go before what they were built from.
  sandbox::ScaledClock clock{1.0};
  sandbox::SmsService service;
  sandbox::SoapEndpoint endpoint;
  sandbox::HttpServer server;
  std::optional<sms::Client> client;
};

smsdesk::sending::Account AccountOf(const Service& service) {
  return {service.server.Url(), kUser, sms::SecretText(std::string(kPassword))};
}

// Every page of the received messages, each kept nowhere.
std::size_t BarePages(const sms::Client& client) {
  std::size_t listed = 0;
  // The index counts messages from 1, not pages, and moves on by what a page really held: after
  // 100 messages from index 1 it asks from 101. An empty page ends the walk, and so does a failed
  // call, so a short total is how the caller learns of a failure.
  for (std::int32_t index = 1;;) {
    const auto page = client.GetMessages(kUser, kPassword, 1, {}, index, sandbox::kMaxListedMessages);
    if (!page || page.value().empty()) return listed;
    listed += page.value().size();
    index += static_cast<std::int32_t>(page.value().size());
  }
}

}  // namespace

int main() {
  bench::ScratchFolder folders("bench_inbox");
  bool allMet = true;

  {
    Service service(10000);
    std::vector<double> bare, synced;
    for (int round = 0; round < kRounds; ++round) {
      const auto start = Clock::now();
      const std::size_t listed = BarePages(*service.client);
      bare.push_back(Milliseconds(Clock::now() - start));

      // A new folder each round starts every sync from an empty store; in a reused one the
      // messages would already be kept, and added would fall short of listed. Opening it stays
      // outside the timed part.
      smsdesk::sending::SendJournal journal = smsdesk::sending::SendJournal::Open(folders.Next());
      smsdesk::sending::InboxDesk desk(journal, *service.client, AccountOf(service));
      smsdesk::sending::InboxSyncChoices choices;
      choices.keywords = {"لغو", "انصراف", "۱۱", "11", "stop"};
      const auto syncStart = Clock::now();
      const auto result = desk.Sync(choices);
      synced.push_back(Milliseconds(Clock::now() - syncStart));
      // A ratio means something only if both sides handled the same messages, so any shortfall
      // ends the run with status 1, apart from the 3 of a missed goal.
      if (result.failure || result.added != listed || listed != 10000) {
        std::fprintf(stderr, "the sync kept %zu of %zu listed messages\n", result.added, listed);
        return 1;
      }
    }
    // Medians keep one slow round from deciding the result. A sync of 120 ms beside pages of 100
    // ms gives 1.20 and meets the goal; 140 ms gives 1.40 and misses it.
    const double ratio = Median(synced) / Median(bare);
    const bool met = ratio <= kSyncGoal;
    allMet = allMet && met;
    std::printf("sync of 10,000 received messages: %.1f ms; the same pages kept nowhere: %.1f ms; "
                "ratio %.2f (goal at most %.1f): %s\n",
                Median(synced), Median(bare), ratio, kSyncGoal, met ? "met" : "not met");
  }

  {
    Service service(100000);
    smsdesk::sending::SendJournal journal = smsdesk::sending::SendJournal::Open(folders.Next());
    smsdesk::sending::InboxDesk desk(journal, *service.client, AccountOf(service));
    // This sync only fills the store and is not timed; the total is checked because listing fewer
    // messages would flatter the figures below.
    const auto result = desk.Sync();
    if (result.failure || result.total != 100000) {
      std::fprintf(stderr, "only %zu of 100,000 messages were kept\n", result.total);
      return 1;
    }
    const auto timed = [&](const smsdesk::sending::InboxQuery& query, std::size_t& found) {
      std::vector<double> times;
      for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        found = desk.List(query).size();
        times.push_back(Milliseconds(Clock::now() - start));
      }
      return Median(times);
    };
    std::size_t all = 0, searched = 0;
    const double listAll = timed({}, all);
    smsdesk::sending::InboxQuery search;
    search.search = "کی ارسال";  // written with Arabic letters in the messages
    const double listSearched = timed(search, searched);
    // Both lists must be under the goal, so a fast full list can't make up for a slow search.
    const bool met = listAll < kListGoalMs && listSearched < kListGoalMs;
    allMet = allMet && met;
    std::printf("inbox list over 100,000 kept messages: all %zu in %.1f ms, --search %zu in %.1f ms "
                "(goal under %.0f ms): %s\n",
                all, listAll, searched, listSearched, kListGoalMs, met ? "met" : "not met");
  }
  return allMet ? 0 : 3;
}
