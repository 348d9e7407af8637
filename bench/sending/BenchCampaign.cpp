/*
 * Sends the same batches in two ways that can be set side by side: plain calls from threads
 * sharing one client, and a campaign stored in a journal and then run. Both use the user, password
 * and line that the accounts text declares, so the sandbox has to be started with that text first.
 * The plain calls return only their failures and leave timing to the caller, while the campaign
 * times its own run.
 */
#include "BenchCampaign.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>

#include <smsdesk/CampaignRun.h>

#include "PasswordHash.h"

namespace bench {

namespace sending = smsdesk::sending;

std::string BenchAccounts() {
  return std::string("account ") + kBenchUser + "\npassword-hash " +
         sandbox::PasswordHash::Create(kBenchPassword, sandbox::PasswordHash::kMinIterations).ToString() +
         "\nstate active\ncredit 100000000\ntariff 1\ndaily-limit 100000000\n"
         "line " + kBenchLine + " private active flash Bench\n";
}

std::vector<sms::ArrayOfString> BenchBatches(int count, int each) {
  std::vector<sms::ArrayOfString> batches(static_cast<std::size_t>(count));
  for (int batch = 0; batch < count; ++batch) {
    for (int i = 0; i < each; ++i) {
      // Numbering runs on across batches: with 100 each, batch 2 and i = 5 give 09121000205. The
      // numbers keep eleven digits for the first 9,000,000 recipients.
      batches[static_cast<std::size_t>(batch)].push_back("0912" + std::to_string(1000000 + batch * each + i));
    }
  }
  return batches;
}

int SendAsCalls(const sms::Client& client, int parallel, const std::vector<sms::ArrayOfString>& batches) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::vector<std::jthread> senders;
  for (int t = 0; t < parallel; ++t) {
    senders.emplace_back([&] {
      // The atomic step hands each index to one thread only. With 3 batches and 2 threads, 0 to 2
      // are sent, and drawing 3 and 4 ends the threads.
      for (std::size_t batch; (batch = next++) < batches.size();) {
        const auto sent = client.SendBatchSms(kBenchUser, kBenchPassword, batches[batch], kBenchLine, "bench", false);
        if (!sent || sent.value().code != 0) ++failures;
      }
    });
  }
  // Must come before the return, which would otherwise read the count while threads are still
  // adding to it.
  senders.clear();  // joins
  return failures;
}

CampaignSent SendAsCampaign(const sms::Client& client, int parallel, const std::vector<sms::ArrayOfString>& batches,
                            sending::SendJournal& journal, const std::string& endpoint) {
  sending::CampaignStore store(journal);
  sending::CampaignPlan plan;
  for (const sms::ArrayOfString& recipients : batches) {
    plan.batches.push_back({"bench", recipients, 1});
    plan.recipients += recipients.size();
  }
  plan.rows = plan.recipients;
  CampaignSent sent;
  sent.campaign = store.Create({"bench", endpoint, kBenchUser, kBenchLine, false, "bench"}, plan);
  const sending::CampaignService service =
      sending::ClientCampaignService(client, kBenchUser, kBenchPassword, sent.campaign);
  sending::CampaignRunOptions options;
  options.parallel = parallel;
  const auto progress = [](const sending::CampaignProgress&) {};
  const auto started = std::chrono::steady_clock::now();
  const sending::CampaignRunResult result =
      sending::RunCampaign(store, journal, sent.campaign, service, options, {}, progress);
  sent.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Outcomes are read back from the store, after the clock has stopped.
  for (const sending::CampaignBatch& batch : store.Batches(sent.campaign.id)) {
    if (batch.state != sending::CampaignBatchState::Sent) ++sent.failures;
  }
  // A run that ended early counts as at least one failure, even if no batch shows it.
  if (result.end != sending::CampaignRunEnd::Done) sent.failures = std::max(sent.failures, 1);
  return sent;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
