#include "CampaignRun.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/SecretText.h>

#include "JournalledSend.h"

namespace smsdesk::sending {

namespace {

using Clock = std::chrono::steady_clock;

// One run's shared state: the journal and store are one connection, used by one thread at
// a time under the lock, which guards only this bookkeeping; the calls to the service, and
// the looks at its list of sent messages, run outside it.
class CampaignRunner {
 public:
  CampaignRunner(CampaignStore& store, SendJournal& journal, const CampaignRecord& campaign,
                 const CampaignService& service, const CampaignRunOptions& options, std::stop_token interrupt,
                 const std::function<void(const CampaignProgress&)>& progress)
      : store_(store),
        journal_(journal),
        campaign_(campaign),
        service_(service),
        options_(options),
        interrupt_(std::move(interrupt)),
        progress_(progress),
        wake_(interrupt_, [this] {
          std::scoped_lock lock(mutex_);  // so that no waiter misses it between its check and its wait
          cv_.notify_all();
        }) {}

  CampaignRunResult Run() {
    SettleDoubtful();
    // What an expired campaign left unsent stays unsent; its batches in doubt are settled all the same.
    const bool expired = store_.Expired(campaign_.id).has_value();
    std::vector<CampaignBatch> batches = store_.Batches(campaign_.id);
    for (CampaignBatch& batch : batches) {
      counts_.batches += 1;
      counts_.recipients += batch.recipients.size();
      if (batch.state == CampaignBatchState::Sent || batch.state == CampaignBatchState::Refused) {
        Settled(batch);
      } else if (batch.state == CampaignBatchState::Pending && !expired) {
        queue_.push_back(std::move(batch));
      }
    }
    TellProgress();
    std::vector<std::jthread> workers;
    const int parallel = std::max(1, options_.parallel);
    for (int i = 0; i < parallel; ++i) workers.emplace_back([this] { Work(); });
    workers.clear();  // joins
    if (journalFailure_) std::rethrow_exception(journalFailure_);
    if (expired) return {CampaignRunEnd::Expired, std::nullopt, ""};
    return Result();
  }

 private:
  // Batches a program left in doubt (killed mid-call, or a reply lost) are settled from the
  // service's list before anything else goes, so none is sent again unknowingly.
  void SettleDoubtful() {
    for (const CampaignBatch& batch : store_.Batches(campaign_.id)) {
      if (batch.state != CampaignBatchState::Unknown || !batch.journalRow || interrupt_.stop_requested()) continue;
      const auto row = journal_.Find(*batch.journalRow);
      if (row && row->state == BatchState::Sending) {
        journal_.MarkUnknown(*batch.journalRow, "the program sending it stopped before the call ended");
      }
      Reconcile(journal_, *batch.journalRow, service_.listing, options_.reconcile, interrupt_);
    }
  }

  // A journal that cannot be written stops the run: no batch goes out without its row, and the
  // first failure is what the run ends with.
  void Work() {
    try {
      WorkThroughQueue();
    } catch (JournalError& error) {
      std::scoped_lock lock(mutex_);
      error.WithSentBefore({requestsSent_, requestsRecorded_});
      if (!journalFailure_) journalFailure_ = std::current_exception();
      Stop({CampaignRunEnd::Unknown, std::nullopt, ""});
    }
  }

  void WorkThroughQueue() {
    while (true) {
      CampaignBatch batch;
      {
        std::unique_lock lock(mutex_);
        if (Stopping() || queue_.empty()) return;
        if (options_.lastStart && Clock::now() >= *options_.lastStart) {
          Stop({CampaignRunEnd::WindowClosed, std::nullopt, ""});
          return;  // pending, for the window's next opening
        }
        batch = std::move(queue_.front());
        queue_.pop_front();
        if (!WaitForTurn(lock)) return;  // the batch stays pending
      }
      Send(batch);
      std::scoped_lock lock(mutex_);
      ++sentThisRun_;
      TellProgress();
    }
  }

  bool Stopping() const { return stop_.has_value() || interrupt_.stop_requested(); }

  // Paces the starts of the calls; false when the run stops meanwhile.
  bool WaitForTurn(std::unique_lock<std::mutex>& lock) {
    if (options_.batchesPerMinute <= 0) return true;
    const auto now = Clock::now();
    const auto start = std::max(now, nextStart_);
    if (options_.lastStart && start >= *options_.lastStart) {
      Stop({CampaignRunEnd::WindowClosed, std::nullopt, ""});
      return false;
    }
    nextStart_ = start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(60.0 / options_.batchesPerMinute));
    return !Pause(lock, start);
  }

  // True when the run stops before the time comes.
  bool Pause(std::unique_lock<std::mutex>& lock, Clock::time_point until) {
    return cv_.wait_until(lock, until, [this] { return Stopping(); });
  }

  void Send(CampaignBatch& batch) {
    const BatchDraft draft{campaign_.endpoint, campaign_.userName, campaign_.sender, batch.recipients,
                           batch.text, campaign_.flash};
    for (int tries = 1;; ++tries) {
      std::optional<std::int64_t> row;
      {
        std::scoped_lock lock(mutex_);
        row = store_.BeginBatch(campaign_.id, batch, draft);
      }
      if (!row) return;  // another program took this batch
      batch.journalRow = row;
      const sms::Outcome<sms::SendResult> outcome = service_.send(batch.recipients, batch.text);
      std::unique_lock lock(mutex_);
      ++requestsSent_;
      const BatchState state = RecordSendOutcome(journal_, *row, outcome);
      ++requestsRecorded_;
      if (state == BatchState::Accepted) {
        Settled(batch);
        return;
      }
      if (state == BatchState::Refused) {
        const std::int32_t code = outcome.value().code;
        if (IsStoppingCode(code)) {
          Stop({CampaignRunEnd::StoppedByCode, code, ""});
          return;  // pending again for a later run
        }
        if (!firstRefusal_) firstRefusal_ = code;
        Settled(batch);
        return;
      }
      // An accepted answer under an id already given is unknown too, with no failure of its own.
      const std::string failureDetail = outcome ? journal_.Find(*row)->detail : outcome.failure().detail;
      if (state == BatchState::Unknown) {
        lock.unlock();
        const Finding finding = SettleLostReply(*row);
        lock.lock();
        if (finding.state == BatchState::Accepted) Settled(batch);
        if (finding.state != BatchState::NotSent) return;  // accepted, or left unknown for later
      }
      if (tries >= options_.exchangeTries) {
        Stop({CampaignRunEnd::StoppedByExchange, std::nullopt, failureDetail});
        return;
      }
      if (Pause(lock, Clock::now() + options_.firstPause * (1 << std::min(tries - 1, 10)))) return;
    }
  }

  // The service's list is asked, and paused between looks, through a connection of this
  // call's own and outside the lock, so the other calls go on meanwhile.
  Finding SettleLostReply(std::int64_t row) {
    SendJournal own = journal_.OpenAnother();
    return Reconcile(own, row, service_.listing, options_.reconcile, interrupt_);
  }

  void Stop(CampaignRunResult reason) {
    if (!stop_) stop_ = std::move(reason);
    cv_.notify_all();
  }

  // Counted as each batch settles rather than read back from the store after each one, which
  // would make a long campaign's run quadratic in its batches.
  void Settled(const CampaignBatch& batch) {
    counts_.batchesDone += 1;
    counts_.recipientsDone += batch.recipients.size();
  }

  void TellProgress() {
    if (!progress_) return;
    CampaignProgress progress = counts_;
    progress.batchesThisRun = sentThisRun_;
    progress.elapsed = Clock::now() - started_;
    progress_(progress);
  }

  CampaignRunResult Result() {
    bool unknown = false;
    bool refused = false;
    // A run that finds every batch settled still names the first refusal, from its row.
    std::optional<std::int32_t> firstRefusal = firstRefusal_;
    for (const CampaignBatch& batch : store_.Batches(campaign_.id)) {
      unknown = unknown || batch.state == CampaignBatchState::Unknown || batch.state == CampaignBatchState::Sending;
      if (batch.state == CampaignBatchState::Refused && !refused && !firstRefusal) firstRefusal = batch.code;
      refused = refused || batch.state == CampaignBatchState::Refused;
    }
    if (unknown) return {CampaignRunEnd::Unknown, std::nullopt, stop_ ? stop_->detail : ""};
    if (stop_) return *stop_;
    if (interrupt_.stop_requested() && AnyPending()) return {CampaignRunEnd::Interrupted, std::nullopt, ""};
    if (refused) return {CampaignRunEnd::Refused, firstRefusal, ""};
    return {CampaignRunEnd::Done, std::nullopt, ""};
  }

  bool AnyPending() {
    const auto batches = store_.Batches(campaign_.id);
    return std::any_of(batches.begin(), batches.end(),
                       [](const CampaignBatch& batch) { return batch.state == CampaignBatchState::Pending; });
  }

  CampaignStore& store_;
  SendJournal& journal_;
  const CampaignRecord& campaign_;
  const CampaignService& service_;
  const CampaignRunOptions& options_;
  std::stop_token interrupt_;
  const std::function<void(const CampaignProgress&)>& progress_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::stop_callback<std::function<void()>> wake_;
  std::deque<CampaignBatch> queue_;
  std::optional<CampaignRunResult> stop_;
  std::exception_ptr journalFailure_;
  std::optional<std::int32_t> firstRefusal_;
  std::size_t sentThisRun_ = 0;
  std::size_t requestsSent_ = 0;      // calls made this run, whatever their outcome
  std::size_t requestsRecorded_ = 0;  // of those, the ones whose outcome the journal holds
  CampaignProgress counts_;  // the batches and recipients, and those settled as sent or refused
  Clock::time_point nextStart_{};
  const Clock::time_point started_ = Clock::now();
};

}  // namespace

CampaignRunResult RunCampaign(CampaignStore& store, SendJournal& journal, const CampaignRecord& campaign,
                              const CampaignService& service, const CampaignRunOptions& options,
                              std::stop_token interrupt, const std::function<void(const CampaignProgress&)>& progress) {
  if (!store.Claim(campaign.id)) return {CampaignRunEnd::Busy, std::nullopt, ""};
  struct Release {
    CampaignStore& store;
    std::int64_t id;
    ~Release() {
      try {
        store.Release(id);
      } catch (const JournalError&) {
        // A journal that cannot be written keeps the claim; it names a process that will have
        // ended, which the next run takes as no claim.
      }
    }
  } release{store, campaign.id};
  return CampaignRunner(store, journal, campaign, service, options, std::move(interrupt), progress).Run();
}

CampaignService ClientCampaignService(const sms::Client& client, std::string userName, std::string password,
                                      const CampaignRecord& campaign) {
  SentListing listing = ClientListing(client, userName, password);
  return {[&client, userName = std::move(userName), password = sms::SecretText(std::move(password)),
           sender = campaign.sender, flash = campaign.flash](const std::vector<std::string>& to, const std::string& text) {
            return client.SendBatchSms(userName, password.Text(), to, sender, text, flash);
          },
          std::move(listing)};
}

bool HasDueWork(CampaignStore& store, const CampaignRecord& campaign, UtcTime now) {
  const std::optional<CampaignSchedule> schedule = store.Schedule(campaign.id);
  if (!schedule || campaign.cancelledUtc) return false;
  const CampaignCounts counts = CountsOf(store.Batches(campaign.id));
  if (counts.Finished()) return false;
  if (store.Expired(campaign.id)) return counts.unknown > 0;  // only its batches in doubt are left to settle
  const Readiness readiness = CheckDue(*schedule, now).readiness;
  return readiness == Readiness::Due || readiness == Readiness::Expired;
}

}  // namespace smsdesk::sending
