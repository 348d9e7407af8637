// What one sandbox request costs as the stored history grows: a sent listing and a send of one
// account while another account already holds 0 to 20,000 batches. The times should stay flat.
// The password check is the same for every row, so its cost is the floor of each figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Accounts.h"
#include "Clock.h"
#include "SmsService.h"

namespace {

using namespace sandbox;

class StillClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}; }
};

// Two accounts with the cheapest hash the accounts file takes, so the history shows in the figures.
AccountsFile TwoAccounts() {
  AccountsFile file;
  for (const char* name : {"busy", "asking"}) {
    Account account;
    account.userName = name;
    account.passwordHash = PasswordHash::Create(std::string(name) + "-pass", PasswordHash::kMinIterations);
    account.credit = 1e9;
    account.dailyLimit = 1'000'000;
    account.lines.push_back({"30001", LineKind::Private, true, true, "L"});
    file.accounts.push_back(std::move(account));
  }
  return file;
}

// The busy account's history: its own batches, none of which the asking account may see.
void FillHistory(SmsService& service, std::int64_t batches) {
  for (std::int64_t i = 0; i < batches; ++i) {
    service.SendBatchSms({"busy", "busy-pass", "30001", {"0912", "0935"}, "history", false});
  }
  for (int i = 0; i < 10; ++i) service.SendBatchSms({"asking", "asking-pass", "30001", {"0912"}, "mine", false});
}

void SentListingBesideHistory(benchmark::State& state) {
  const StillClock clock;
  SmsService service(TwoAccounts(), clock);
  FillHistory(service, state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.GetMessages({"asking", "asking-pass", 2, {"30001"}, 1, 10}));
  }
}
BENCHMARK(SentListingBesideHistory)->Arg(0)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void SendBesideHistory(benchmark::State& state) {
  const StillClock clock;
  SmsService service(TwoAccounts(), clock);
  FillHistory(service, state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.SendBatchSms({"asking", "asking-pass", "30001", {"0912"}, "again", false}));
  }
}
BENCHMARK(SendBesideHistory)->Arg(0)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
