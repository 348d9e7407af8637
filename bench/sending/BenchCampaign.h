// What the sending benchmarks share: the sandbox's bench account, the batches, a campaign of
// them stored in a fresh journal and run as `campaign run --parallel N` runs it, and the
// folders those journals go in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/SendJournal.h>

#include "../ScratchFolder.h"

namespace bench {

inline constexpr char kBenchUser[] = "bench";
inline constexpr char kBenchPassword[] = "bench-pass";
inline constexpr char kBenchLine[] = "30001";

// The sandbox's accounts file: the bench account with room for millions of messages.
std::string BenchAccounts();

// count batches of `each` recipients, every number different.
std::vector<sms::ArrayOfString> BenchBatches(int count, int each);

// Each of `parallel` threads takes the next batch and sends it with the one client; returns
// the batches not accepted.
int SendAsCalls(const sms::Client& client, int parallel, const std::vector<sms::ArrayOfString>& batches);

struct CampaignSent {
  double seconds = 0;  // the run alone, from the stored campaign to its last outcome written
  int failures = 0;    // batches not accepted
  smsdesk::sending::CampaignRecord campaign;
};

// The batches stored as a campaign in the journal of folder and run `parallel` at once
// through client; the journal stays for a report to be read from it.
CampaignSent SendAsCampaign(const sms::Client& client, int parallel, const std::vector<sms::ArrayOfString>& batches,
                            smsdesk::sending::SendJournal& journal, const std::string& endpoint);

double Median(std::vector<double> values);

}  // namespace bench
