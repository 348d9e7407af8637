// Sending 10,000 recipients in 100 batches to the sandbox over HTTPS, through a loopback relay
// that holds each direction 25 ms, so every call pays real round trips. It sends the batches
// one at a time and 8 at a time, each with keep-alive off and on, in two ways: the client's
// calls alone, and a stored campaign run through the send journal as `campaign run` runs it.
// Each run's time is printed against its floor in round trips: a new connection costs three
// (TCP, TLS resumed, the request), a kept one one. The goals are the campaign's, met or not.
//
//   bench_sending [--parallel N]...   (1 and 8 by default)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/SendJournal.h>

#include "../ScratchFolder.h"
#include "Accounts.h"
#include "Clock.h"
#include "DelayRelay.h"
#include "HttpServer.h"
#include "PasswordHash.h"
#include "SmsService.h"
#include "SoapEndpoint.h"
#include "TestCertificates.h"
#include "TlsClientContext.h"

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kOneWay{25};
constexpr double kRoundTrip = 2 * 0.025;
constexpr int kBatches = 100;
constexpr int kRecipientsEach = 100;
constexpr char kUser[] = "bench";
constexpr char kPassword[] = "bench-pass";

std::string Accounts() {
  return std::string("account ") + kUser + "\npassword-hash " +
         sandbox::PasswordHash::Create(kPassword, sandbox::PasswordHash::kMinIterations).ToString() +
         "\nstate active\ncredit 10000000\ntariff 1\ndaily-limit 1000000\n"
         "line 30001 private active flash Bench\n";
}

sms::ArrayOfString Recipients(int batch) {
  sms::ArrayOfString numbers;
  for (int i = 0; i < kRecipientsEach; ++i) numbers.push_back("0912" + std::to_string(1000000 + batch * kRecipientsEach + i));
  return numbers;
}

// Round trips the fastest run of this design can take: each of `parallel` calls at once
// opens its connection (two round trips) and then sends, every call on a new one or, kept
// alive, only the first.
double FloorRoundTrips(int parallel, bool keepAlive) {
  const int rounds = (kBatches + parallel - 1) / parallel;
  return keepAlive ? 2.0 + rounds : 3.0 * rounds;
}

enum class Way { Calls, Campaign };

struct Run {
  Way way;
  int parallel;
  bool keepAlive;
  double seconds = 0;
  std::size_t connections = 0;
  std::size_t resumed = 0;
  int failures = 0;
};

// Each of `parallel` threads takes the next batch and sends it with the one client.
int SendAsCalls(const sms::Client& client, int parallel, const std::vector<sms::ArrayOfString>& batches) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::vector<std::jthread> senders;
  for (int t = 0; t < parallel; ++t) {
    senders.emplace_back([&] {
      for (std::size_t batch; (batch = next++) < batches.size();) {
        const auto sent = client.SendBatchSms(kUser, kPassword, batches[batch], "30001", "bench", false);
        if (!sent || sent.value().code != 0) ++failures;
      }
    });
  }
  senders.clear();  // joins
  return failures;
}

// The batches as a stored campaign in a fresh journal, run as `campaign run --parallel N`
// runs it, progress told after each batch; the journal's writes are part of the time.
// Returns the batches not accepted.
int SendAsCampaign(const sms::Client& client, int parallel, const std::vector<sms::ArrayOfString>& batches,
                   const std::filesystem::path& folder, const std::string& endpoint) {
  namespace sending = smsdesk::sending;
  sending::SendJournal journal = sending::SendJournal::Open(folder);
  sending::CampaignStore store(journal);
  sending::CampaignPlan plan;
  for (const sms::ArrayOfString& recipients : batches) {
    plan.batches.push_back({"bench", recipients, 1});
    plan.recipients += recipients.size();
  }
  plan.rows = plan.recipients;
  const sending::CampaignRecord campaign =
      store.Create({"bench", endpoint, kUser, "30001", false, "bench"}, plan);
  const sending::CampaignService service = sending::ClientCampaignService(client, kUser, kPassword, campaign);
  sending::CampaignRunOptions options;
  options.parallel = parallel;
  const auto progress = [](const sending::CampaignProgress&) {};
  const sending::CampaignRunResult result =
      sending::RunCampaign(store, journal, campaign, service, options, {}, progress);
  int failures = 0;
  for (const sending::CampaignBatch& batch : store.Batches(campaign.id)) {
    if (batch.state != sending::CampaignBatchState::Sent) ++failures;
  }
  return result.end == sending::CampaignRunEnd::Done ? failures : std::max(failures, 1);
}

void Measure(Run& run, std::uint16_t serverPort, const std::string& caFile,
             const std::vector<sms::ArrayOfString>& batches, const std::filesystem::path& journalFolder) {
  const test_support::DelayRelay relay(serverPort, kOneWay);
  sms::ServiceSettings settings = sms::BuiltInServiceSettings();
  settings.endpointUrl = "https://127.0.0.1:" + std::to_string(relay.Port()) + "/SendService.svc";
  settings.trustedCaFile = caFile;
  settings.connectTimeout = 30s;
  settings.replyTimeout = 60s;
  settings.keepAlive = run.keepAlive;
  const sms::Client client(settings);
  const auto tls = sms::TlsClientContext::ForProgram(caFile);
  const std::size_t resumedBefore = tls->ResumedHandshakes();

  const auto started = std::chrono::steady_clock::now();
  run.failures = run.way == Way::Calls
                     ? SendAsCalls(client, run.parallel, batches)
                     : SendAsCampaign(client, run.parallel, batches, journalFolder, settings.endpointUrl);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.connections = relay.Connections();
  run.resumed = tls->ResumedHandshakes() - resumedBefore;
}

// A journal folder of its own for each campaign run, removed with the benchmark.
}  // namespace

int main(int argc, char** argv) {
  std::vector<int> parallels;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--parallel") == 0 && i + 1 < argc) {
      parallels.push_back(std::max(1, std::atoi(argv[++i])));
    } else {
      std::fprintf(stderr, "usage: %s [--parallel N]...\n", argv[0]);
      return 2;
    }
  }
  if (parallels.empty()) parallels = {1, 8};

  const sms::testing::TestCertificates certificates;
  const sandbox::ScaledClock clock(1.0);
  sandbox::SmsService service(sandbox::ParseAccounts(Accounts()), clock);
  const sandbox::SoapEndpoint endpoint(service);
  sandbox::ServerOptions options{"127.0.0.1", 0, 10s, 8};
  options.keepAliveIdle = 5s;
  options.tls = sandbox::TlsFiles{certificates.Good().certificate, certificates.Good().key};
  sandbox::HttpServer server(endpoint, options, nullptr);
  const std::string caFile = certificates.CaFile().string();

  std::vector<sms::ArrayOfString> batches;
  for (int b = 0; b < kBatches; ++b) batches.push_back(Recipients(b));

  bench::ScratchFolder journals("bench_sending");
  std::vector<Run> runs;
  for (Way way : {Way::Calls, Way::Campaign}) {
    for (int parallel : parallels) {
      for (bool keepAlive : {false, true}) runs.push_back({way, parallel, keepAlive});
    }
  }
  bool failed = false;
  for (Run& run : runs) {
    Measure(run, server.Port(), caFile, batches, journals.Next());
    failed = failed || run.failures > 0;
  }

  std::printf("%d batches of %d recipients over https through a relay holding each direction %lld ms "
              "(round trip %.0f ms)\n",
              kBatches, kRecipientsEach, static_cast<long long>(kOneWay.count()), kRoundTrip * 1e3);
  std::printf("%-9s %-9s %-11s %9s %13s %9s %7s %12s %8s %9s\n", "sent as", "parallel", "keep-alive", "time",
              "floor (trips)", "floor", "ratio", "connections", "resumed", "failures");
  for (const Run& run : runs) {
    const double floorTrips = FloorRoundTrips(run.parallel, run.keepAlive);
    std::printf("%-9s %-9d %-11s %8.2fs %13.0f %8.2fs %6.2f× %12zu %8zu %9d\n",
                run.way == Way::Calls ? "calls" : "campaign", run.parallel, run.keepAlive ? "on" : "off",
                run.seconds, floorTrips, floorTrips * kRoundTrip, run.seconds / (floorTrips * kRoundTrip),
                run.connections, run.resumed, run.failures);
  }
  std::printf("goals (the campaign run):\n");
  for (const Run& run : runs) {
    if (run.way != Way::Campaign || run.parallel != 8) continue;
    const double bound = run.keepAlive ? 1.0 : 2.5;
    std::printf("  --parallel 8, keep-alive %-3s within %.1f s: %-7s (%.2f s, %.2f× its floor of %.0f trips)\n",
                run.keepAlive ? "on" : "off", bound, run.seconds <= bound && run.failures == 0 ? "met" : "NOT met",
                run.seconds, run.seconds / (FloorRoundTrips(run.parallel, run.keepAlive) * kRoundTrip),
                FloorRoundTrips(run.parallel, run.keepAlive));
  }
  if (failed) std::fprintf(stderr, "some batches were not accepted; the times above are not comparable\n");
  return failed ? 1 : 0;
}
