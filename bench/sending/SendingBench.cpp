// Sending 10,000 recipients in 100 batches to the sandbox over HTTPS, through a loopback relay
// that holds each direction 25 ms, so every call pays real round trips. It sends the batches
// one at a time and 8 at a time, each with keep-alive off and on, in two ways: the client's
// calls alone, and a stored campaign run through the send journal as `campaign run` runs it.
// Each run's time is printed against its floor in round trips: a new connection costs three
// (TCP, TLS resumed, the request), a kept one one. After each campaign run its delivery
// report is read through the same relay, as `campaign report --parallel N` reads it. Then
// 1,000 batches on loopback set the journal against a plain libcurl peer (LoopbackJournal.h).
// The goals are the campaign's and the report's, met or not.
//
//   bench_sending [--parallel N]... [--rounds N] [--only relay|loopback]   (1 and 8; 3 rounds)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <smsdesk/BatchDelivery.h>
#include <smsdesk/CampaignReport.h>
#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/SendJournal.h>

#include "Accounts.h"
#include "BenchCampaign.h"
#include "LoopbackJournal.h"
#include "Clock.h"
#include "DelayRelay.h"
#include "HttpServer.h"
#include "SmsService.h"
#include "SoapEndpoint.h"
#include "TestCertificates.h"
#include "TlsClientContext.h"


namespace {

using namespace std::chrono_literals;
using bench::kBenchPassword;
using bench::kBenchUser;

constexpr std::chrono::milliseconds kOneWay{25};
constexpr double kRoundTrip = 2 * 0.025;
constexpr int kBatches = 100;
constexpr int kRecipientsEach = 100;
// The sandbox's clock runs this much faster, so the batches' reports are final a moment
// after the run rather than two minutes.
constexpr double kServiceTimeScale = 1000;
constexpr auto kUntilReportsFinal = 150ms;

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
  // The campaign's report read afterwards, `parallel` batches at once.
  double reportSeconds = 0;
  std::size_t reportConnections = 0;
  std::size_t reportRequests = 0;
  bool reportFinal = false;
};

// The campaign's report, asked of the service as `campaign report --parallel N` asks it.
void ReadReport(Run& run, const sms::Client& client, const test_support::DelayRelay& relay,
                smsdesk::sending::SendJournal& journal, const smsdesk::sending::CampaignRecord& campaign) {
  namespace sending = smsdesk::sending;
  std::this_thread::sleep_for(kUntilReportsFinal);
  const sending::DeliveryPageFetch fetch = sending::FetchWith(client, kBenchUser, kBenchPassword);
  std::atomic<std::size_t> requests{0};
  const sending::DeliveryPageFetch counted = [&](std::int32_t id, std::int32_t index, std::int32_t count) {
    ++requests;
    return fetch(id, index, count);
  };
  const std::size_t connectionsBefore = relay.Connections();
  const auto started = std::chrono::steady_clock::now();
  const auto failure = sending::RefreshCampaignReport(journal, campaign, counted, run.parallel);
  run.reportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.reportConnections = relay.Connections() - connectionsBefore;
  run.reportRequests = requests;
  run.reportFinal = !failure && sending::ReadCampaignReport(journal, campaign).totals.AllFinal();
  if (!run.reportFinal) ++run.failures;
}

void Measure(Run& run, std::uint16_t serverPort, const std::string& caFile,
             const std::vector<sms::ArrayOfString>& batches, bench::ScratchFolder& journals) {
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

  if (run.way == Way::Calls) {
    const auto started = std::chrono::steady_clock::now();
    run.failures = bench::SendAsCalls(client, run.parallel, batches);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  } else {
    smsdesk::sending::SendJournal journal = smsdesk::sending::SendJournal::Open(journals.Next());
    const bench::CampaignSent sent = bench::SendAsCampaign(client, run.parallel, batches, journal, settings.endpointUrl);
    run.seconds = sent.seconds;
    run.failures = sent.failures;
    run.connections = relay.Connections();
    run.resumed = tls->ResumedHandshakes() - resumedBefore;
    ReadReport(run, client, relay, journal, sent.campaign);
    return;
  }
  run.connections = relay.Connections();
  run.resumed = tls->ResumedHandshakes() - resumedBefore;
}

bool RunThroughRelay(const std::vector<int>& parallels) {
  const sms::testing::TestCertificates certificates;
  const sandbox::ScaledClock clock(kServiceTimeScale);
  sandbox::SmsService service(sandbox::ParseAccounts(bench::BenchAccounts()), clock);
  const sandbox::SoapEndpoint endpoint(service);
  sandbox::ServerOptions options{"127.0.0.1", 0, 10s, 8};
  options.keepAliveIdle = 5s;
  options.tls = sandbox::TlsFiles{certificates.Good().certificate, certificates.Good().key};
  sandbox::HttpServer server(endpoint, options, nullptr);
  const std::string caFile = certificates.CaFile().string();

  const std::vector<sms::ArrayOfString> batches = bench::BenchBatches(kBatches, kRecipientsEach);
  bench::ScratchFolder journals("bench_sending");
  std::vector<Run> runs;
  for (Way way : {Way::Calls, Way::Campaign}) {
    for (int parallel : parallels) {
      for (bool keepAlive : {false, true}) runs.push_back({way, parallel, keepAlive});
    }
  }
  bool failed = false;
  for (Run& run : runs) {
    Measure(run, server.Port(), caFile, batches, journals);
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
  std::printf("\nthe campaign's report, all final, read afterwards through the same relay\n");
  std::printf("%-9s %-11s %9s %13s %9s %7s %12s %9s\n", "parallel", "keep-alive", "time", "floor (trips)", "floor",
              "ratio", "connections", "requests");
  for (const Run& run : runs) {
    if (run.way != Way::Campaign) continue;
    const double floorTrips = FloorRoundTrips(run.parallel, run.keepAlive);
    std::printf("%-9d %-11s %8.2fs %13.0f %8.2fs %6.2f× %12zu %9zu%s\n", run.parallel,
                run.keepAlive ? "on" : "off", run.reportSeconds, floorTrips, floorTrips * kRoundTrip,
                run.reportSeconds / (floorTrips * kRoundTrip), run.reportConnections, run.reportRequests,
                run.reportFinal ? "" : "  (not final)");
  }
  std::printf("goals (the campaign run, and its report):\n");
  for (const Run& run : runs) {
    if (run.way != Way::Campaign || run.parallel != 8) continue;
    const double bound = run.keepAlive ? 1.0 : 2.5;
    const double floorTrips = FloorRoundTrips(run.parallel, run.keepAlive);
    std::printf("  run --parallel 8, keep-alive %-3s within %.1f s: %-7s (%.2f s, %.2f× its floor of %.0f trips)\n",
                run.keepAlive ? "on" : "off", bound, run.seconds <= bound && run.failures == 0 ? "met" : "NOT met",
                run.seconds, run.seconds / (floorTrips * kRoundTrip), floorTrips);
    const bool onePerBatch = run.reportRequests == static_cast<std::size_t>(kBatches);
    std::printf("  report --parallel 8, keep-alive %-3s within %.1f s, one request a batch: %-7s "
                "(%.2f s, %.2f× the floor; %zu requests for %d batches)\n",
                run.keepAlive ? "on" : "off", bound,
                run.reportSeconds <= bound && onePerBatch && run.reportFinal ? "met" : "NOT met", run.reportSeconds,
                run.reportSeconds / (floorTrips * kRoundTrip), run.reportRequests, kBatches);
  }
  if (failed) std::fprintf(stderr, "some batches were not accepted or reports not read; the times above are not comparable\n");
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> parallels;
  bench::LoopbackOptions loopback;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--parallel") == 0 && i + 1 < argc) {
      parallels.push_back(std::max(1, std::atoi(argv[++i])));
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      loopback.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--parallel N]... [--rounds N] [--only relay|loopback]\n", argv[0]);
      return 2;
    }
  }
  if (parallels.empty()) parallels = {1, 8};
  bool ok = true;
  if (only.empty() || only == "relay") ok = RunThroughRelay(parallels) && ok;
  if (only.empty() || only == "loopback") ok = bench::RunLoopbackJournal(loopback) && ok;
  return ok ? 0 : 1;
}
