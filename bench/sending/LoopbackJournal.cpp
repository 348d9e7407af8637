/*
 * Times the same batches sent in four ways to an in-process service, then judges the campaign with
 * its journal on disk against the libcurl peer and the tmpfs journal. Each measurement builds its
 * own service, sends all the batches to it and returns seconds and failures. Times are gathered
 * per contender over the rounds and reduced to medians at the end. A contender's position in the
 * list is also the index of its times, which the goals rely on. One failed batch in any round
 * makes the whole run fail and both goals unmet.
 */
#include "LoopbackJournal.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <smsdesk/Client.h>
#include <smsdesk/SendJournal.h>

#include "BenchCampaign.h"
#include "Clock.h"
#include "CurlMultiPeer.h"
#include "HttpServer.h"
#include "SmsService.h"
#include "SoapEnvelope.h"
#include "SoapEndpoint.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

// Used for the peer's connections, the client's sends and the server's options alike. NameOf
// spells the 8 out in its text, so the two must change together.
constexpr int kParallel = 8;
constexpr int kRecipientsEach = 100;
constexpr double kGoalOverPeer = 2.0;
constexpr double kGoalOverTmpfs = 1.3;

enum class Contender { CurlPeer, Calls, CampaignOnDisk, CampaignOnTmpfs };

const char* NameOf(Contender contender) {
  switch (contender) {
    case Contender::CurlPeer: return "libcurl multi, 8 kept connections";
    case Contender::Calls: return "the client's calls, no journal";
    case Contender::CampaignOnDisk: return "campaign, journal on disk";
    case Contender::CampaignOnTmpfs: return "campaign, journal on tmpfs";
  }
  return "";
}

// A sandbox of its own for each run, so no contender pays for another's stored history.
struct LoopbackService {
  // The order of these members matters: each one below the clock is built from the one above it.
  // Destruction runs in reverse, so the server goes first, while the endpoint and service it uses
  // still exist.
  sandbox::ScaledClock clock{1.0};
  sandbox::SmsService service{sandbox::ParseAccounts(BenchAccounts()), clock};
  sandbox::SoapEndpoint endpoint{service};
  sandbox::HttpServer server{endpoint, Options(), nullptr};

  static sandbox::ServerOptions Options() {
    // Port 0 lets the system choose a free port; Url() asks the server which one it got.
    sandbox::ServerOptions options{"127.0.0.1", 0, 10s, kParallel};
    options.keepAliveIdle = 5s;
    return options;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server.Port()) + "/SendService.svc"; }
};

sms::ServiceSettings SettingsFor(const std::string& url) {
  sms::ServiceSettings settings = sms::BuiltInServiceSettings();
  settings.endpointUrl = url;
  settings.keepAlive = true;
  return settings;
}

// Makes one body per batch, in batch order, using the client library's own envelope builder, so
// the peer's bodies follow the library's format when it changes.
std::vector<std::string> Envelopes(const std::vector<sms::ArrayOfString>& batches, const sms::ServiceSettings& settings) {
  std::vector<std::string> bodies;
  for (const sms::ArrayOfString& to : batches) {
    const sms::SoapRequest request{"SendBatchSms",
                                   {sms::TextParameter("userName", kBenchUser),
                                    sms::TextParameter("password", kBenchPassword),
                                    sms::TextParameter("fromNumber", kBenchLine), sms::StringArrayParameter("toNumbers", to),
                                    sms::TextParameter("messageContent", "bench"), sms::BooleanParameter("isFlash", false),
                                    sms::EmptyParameter("batchSmsId")}};
    bodies.push_back(sms::EnvelopeText(request, settings).Text());
  }
  return bodies;
}

struct Measured {
  double seconds = 0;
  int failures = 0;
};

Measured Measure(Contender contender, const std::vector<sms::ArrayOfString>& batches, ScratchFolder& disk,
                 ScratchFolder& tmpfs) {
  const LoopbackService sandbox;
  const sms::ServiceSettings settings = SettingsFor(sandbox.Url());
  if (contender == Contender::CurlPeer) {
    // The envelopes are built as an argument, before PostWithCurlMulti starts its clock, so the
    // peer's time holds no envelope building.
    const PeerRun run = PostWithCurlMulti(settings.endpointUrl, sms::SoapActionOf("SendBatchSms", settings),
                                          Envelopes(batches, settings), kParallel);
    // Whatever was not accepted counts as failed, be it a transport error, another HTTP status or
    // another result code: 1,000 batches with 998 accepted give 2 failures.
    return {run.seconds, static_cast<int>(batches.size() - run.accepted)};
  }
  const sms::Client client(settings);
  if (contender == Contender::Calls) {
    const auto started = std::chrono::steady_clock::now();
    const int failures = SendAsCalls(client, kParallel, batches);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), failures};
  }
  const std::filesystem::path folder = contender == Contender::CampaignOnDisk ? disk.Next() : tmpfs.Next();
  // Opened before SendAsCampaign is called, so the seconds it returns leave out opening the
  // journal.
  smsdesk::sending::SendJournal journal = smsdesk::sending::SendJournal::Open(folder);
  const CampaignSent sent = SendAsCampaign(client, kParallel, batches, journal, settings.endpointUrl);
  return {sent.seconds, sent.failures};
}

}  // namespace

bool RunLoopbackJournal(const LoopbackOptions& options) {
  const std::vector<sms::ArrayOfString> batches = BenchBatches(options.batches, kRecipientsEach);
  ScratchFolder disk("bench_sending");
  ScratchFolder tmpfs("bench_sending", "/dev/shm");
  const std::vector<Contender> contenders{Contender::CurlPeer, Contender::Calls, Contender::CampaignOnDisk,
                                          Contender::CampaignOnTmpfs};
  std::vector<std::vector<double>> times(contenders.size());
  bool failed = false;
  for (int round = 0; round < options.rounds; ++round) {
    for (std::size_t at = 0; at < contenders.size(); ++at) {
      // Shifts the starting contender by one each round, so none keeps the same place: round 0
      // runs 0, 1, 2, 3 and round 1 runs 1, 2, 3, 0. Times are still stored under the contender's
      // own index, not its place in the round.
      const std::size_t which = (at + static_cast<std::size_t>(round)) % contenders.size();
      const Measured measured = Measure(contenders[which], batches, disk, tmpfs);
      times[which].push_back(measured.seconds);
      failed = failed || measured.failures > 0;
      if (measured.failures > 0) std::fprintf(stderr, "%s: %d batches not accepted\n", NameOf(contenders[which]), measured.failures);
    }
  }
  std::printf("\n%d batches of %d recipients over plain http on loopback, %d at once, kept connections; "
              "journals in %s and /dev/shm; %d rounds\n",
              options.batches, kRecipientsEach, kParallel, disk.Path().parent_path().c_str(), options.rounds);
  std::printf("%-36s %9s   %s\n", "contender", "median", "rounds");
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    std::printf("%-36s %8.3fs  ", NameOf(contenders[i]), Median(times[i]));
    for (const double t : times[i]) std::printf(" %.3f", t);
    std::printf("\n");
  }
  // These indexes follow the order of the contenders list above, so reordering it means changing
  // them too. Index 1, the calls without a journal, is printed in the table but has no goal.
  const double peer = Median(times[0]);
  const double onDisk = Median(times[2]);
  const double onTmpfs = Median(times[3]);
  std::printf("goals (the campaign run, journal on disk):\n");
  // With a peer median of 0.200 s, a campaign at 0.390 s is 1.95 times the peer and meets the 2.0
  // goal; at 0.410 s it is 2.05 times and misses it.
  std::printf("  within %.1f× the libcurl peer: %-7s (%.2f×)\n", kGoalOverPeer,
              onDisk <= kGoalOverPeer * peer && !failed ? "met" : "NOT met", onDisk / peer);
  std::printf("  within %.1f× the journal on tmpfs: %-7s (%.2f×)\n", kGoalOverTmpfs,
              onDisk <= kGoalOverTmpfs * onTmpfs && !failed ? "met" : "NOT met", onDisk / onTmpfs);
  // A missed goal is only printed; the caller learns of failed batches alone.
  return !failed;
}

}  // namespace bench
