#include "CampaignRun.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/SecretText.h>

#include "JournalledSend.h"

namespace smsdesk::sending {

namespace {

using Clock = std::chrono::steady_clock;

// One run's shared state: the journal and store are one connection, used by one thread at
// a time under the lock, which guards only this bookkeeping; the calls to the service, and
// the looks at its list of sent messages, run outside it. The rows of batches about to go
// are written in groups: whichever worker finds no group being committed commits every
// row waiting then, with the outcomes of the calls ended since, in one transaction, so
// workers share a wait for the disk rather than queue for one each. A batch's row is
// durable before its request goes; an outcome waits for the next commit, and a program
// killed before it leaves the row sending, which settling decides.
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
    WriteOutcomesLeft();
    if (journalFailure_) std::rethrow_exception(journalFailure_);
    SettleHeld();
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

  // The outcomes no later commit took; a journal failing here ends the run as any other.
  void WriteOutcomesLeft() {
    // Rows written ahead for batches the run stopped before sending: surely not sent.
    for (const ReadyBatch& left : std::exchange(ready_, {})) {
      outcomes_.push_back({{left.row, BatchState::NotSent, std::nullopt, std::nullopt, "the run stopped before it was sent"},
                           left.batch.recipients.size(), false});
    }
    try {
      std::vector<BatchOutcome> written = Outcomes(outcomes_);
      journal_.WriteOutcomes(written);
      SettledAll(std::exchange(outcomes_, {}), written);
      TellProgress();
    } catch (JournalError& error) {
      error.WithSentBefore({requestsSent_, requestsRecorded_});
      if (!journalFailure_) journalFailure_ = std::current_exception();
    }
  }

  // An outcome to be written with the next commit; its batch counts as settled once written,
  // so progress tells only what the journal holds.
  struct Deferred {
    BatchOutcome outcome;
    std::size_t recipients = 0;
    bool settles = false;
  };

  static std::vector<BatchOutcome> Outcomes(const std::vector<Deferred>& deferred) {
    std::vector<BatchOutcome> outcomes;
    for (const Deferred& each : deferred) outcomes.push_back(each.outcome);
    return outcomes;
  }

  // written: each outcome as the journal wrote it.
  void SettledAll(const std::vector<Deferred>& deferred, const std::vector<BatchOutcome>& written) {
    for (std::size_t i = 0; i < deferred.size(); ++i) {
      const Deferred& each = deferred[i];
      if (each.outcome.state != BatchState::NotSent) ++requestsRecorded_;  // a row written ahead is no request
      if (each.outcome.state == BatchState::Accepted && written[i].state == BatchState::Unknown) {
        held_.push_back({written[i].row, each.recipients});  // an id already given: the list settles it
        continue;
      }
      if (!each.settles) continue;
      counts_.batchesDone += 1;
      counts_.recipientsDone += each.recipients;
    }
  }

  struct BeginRequest {
    const CampaignBatch* batch;
    const BatchDraft* draft;
    std::optional<std::int64_t> row;
    bool done = false;
    std::exception_ptr failure;
  };

  // The batch's row, written and linked in the next group commit; nothing when another
  // program took the batch.
  std::optional<std::int64_t> BeginInGroup(std::unique_lock<std::mutex>& lock, const CampaignBatch& batch,
                                           const BatchDraft& draft) {
    BeginRequest request{&batch, &draft, std::nullopt, false, nullptr};
    begins_.push_back(&request);
    while (!request.done) {
      if (journalBusy_) {
        cv_.wait(lock);
      } else {
        CommitGroup(lock);
      }
    }
    if (request.failure) std::rethrow_exception(request.failure);
    return request.row;
  }

  void CommitGroup(std::unique_lock<std::mutex>& lock) {
    journalBusy_ = true;
    const std::vector<BeginRequest*> group = std::exchange(begins_, {});
    std::vector<Deferred> outcomes = std::exchange(outcomes_, {});
    std::vector<std::pair<const CampaignBatch*, const BatchDraft*>> batches;
    for (const BeginRequest* request : group) batches.emplace_back(request->batch, request->draft);
    // The next batches' rows, written now so their calls need not wait for a commit.
    std::vector<CampaignBatch> ahead;
    while (!Stopping() && !WindowClosed() && !queue_.empty() && ready_.size() + ahead.size() < ahead_) {
      ahead.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    std::vector<BatchDraft> aheadDrafts;
    for (const CampaignBatch& batch : ahead) aheadDrafts.push_back(DraftOf(batch));
    for (std::size_t i = 0; i < ahead.size(); ++i) batches.emplace_back(&ahead[i], &aheadDrafts[i]);
    lock.unlock();
    std::vector<std::optional<std::int64_t>> rows;
    std::vector<BatchOutcome> written = Outcomes(outcomes);
    std::exception_ptr failure;
    try {
      rows = store_.BeginBatches(campaign_.id, batches, written);
    } catch (const JournalError&) {
      failure = std::current_exception();
    }
    lock.lock();
    journalBusy_ = false;
    if (failure) {
      // Nothing of the group was written: those batches are pending as they were.
      for (auto batch = ahead.rbegin(); batch != ahead.rend(); ++batch) queue_.push_front(std::move(*batch));
    } else {
      for (std::size_t i = 0; i < ahead.size(); ++i) {
        // One another program took meanwhile is left to it.
        if (const std::optional<std::int64_t> row = rows[group.size() + i]) {
          ahead[i].journalRow = row;
          ready_.push_back({std::move(ahead[i]), *row});
        }
      }
    }
    if (!failure) SettledAll(outcomes, written);
    TellProgress();
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (!failure) group[i]->row = rows[i];
      group[i]->failure = failure;
      group[i]->done = true;
    }
    cv_.notify_all();
  }

  // The connection is the committing worker's until its group is written.
  void WaitForJournal(std::unique_lock<std::mutex>& lock) {
    cv_.wait(lock, [this] { return !journalBusy_; });
  }

  void WorkThroughQueue() {
    while (true) {
      CampaignBatch batch;
      std::optional<std::int64_t> written;  // a row written ahead for it
      {
        std::unique_lock lock(mutex_);
        // A group being written may hold the last batches.
        cv_.wait(lock, [this] { return Stopping() || !ready_.empty() || !queue_.empty() || !journalBusy_; });
        if (Stopping() || (ready_.empty() && queue_.empty())) return;
        if (WindowClosed()) {
          Stop({CampaignRunEnd::WindowClosed, std::nullopt, ""});
          return;  // pending, for the window's next opening (a row written ahead is marked not sent)
        }
        if (!ready_.empty()) {
          batch = std::move(ready_.front().batch);
          written = ready_.front().row;
          ready_.pop_front();
        } else {
          batch = std::move(queue_.front());
          queue_.pop_front();
        }
        if (!WaitForTurn(lock)) {
          if (written) ready_.push_front({std::move(batch), *written});  // marked not sent at the end
          return;  // the batch stays pending
        }
      }
      Send(batch, written);
      std::unique_lock lock(mutex_);
      ++sentThisRun_;
      // Between its calls a worker writes the next rows ahead, and the outcomes so far, when
      // no other is writing.
      if (!journalBusy_ && ready_.size() < ahead_ && !queue_.empty() && !Stopping()) {
        CommitGroup(lock);
      } else if (!journalBusy_) {
        // A progress reader may look at the journal, which is not to be read while a group
        // is half written; the group's commit tells progress when it ends.
        TellProgress();
      }
    }
  }

  bool Stopping() const { return stop_.has_value() || interrupt_.stop_requested(); }

  // No batch starts once the send window has closed.
  bool WindowClosed() const { return options_.lastStart && Clock::now() >= *options_.lastStart; }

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

  BatchDraft DraftOf(const CampaignBatch& batch) const {
    return {campaign_.endpoint, campaign_.userName, campaign_.sender, batch.recipients, batch.text, campaign_.flash};
  }

  void Send(CampaignBatch& batch, std::optional<std::int64_t> written) {
    const BatchDraft draft = DraftOf(batch);
    for (int tries = 1;; ++tries) {
      std::optional<std::int64_t> row = std::exchange(written, std::nullopt);
      if (!row) {
        std::unique_lock lock(mutex_);
        row = BeginInGroup(lock, batch, draft);
        // Its row's commit may have outlasted the send window.
        if (row && WindowClosed()) {
          outcomes_.push_back({{*row, BatchState::NotSent, std::nullopt, std::nullopt,
                                "the send window closed before it was sent"},
                               batch.recipients.size(), false});
          Stop({CampaignRunEnd::WindowClosed, std::nullopt, ""});
          return;  // pending, for the window's next opening
        }
      }
      if (!row) return;  // another program took this batch
      batch.journalRow = row;
      const sms::Outcome<sms::SendResult> outcome = service_.send(batch.recipients, batch.text);
      std::unique_lock lock(mutex_);
      ++requestsSent_;
      const BatchOutcome written = SendOutcomeRow(*row, outcome);
      if (written.state == BatchState::Accepted || written.state == BatchState::Refused) {
        // Written with the next group, or when the run ends.
        const bool stopping = written.state == BatchState::Refused && IsStoppingCode(*written.code);
        outcomes_.push_back({written, batch.recipients.size(), !stopping});
        if (written.state == BatchState::Accepted) return;
        if (stopping) {
          Stop({CampaignRunEnd::StoppedByCode, written.code, ""});
          return;  // pending again for a later run
        }
        if (!firstRefusal_) firstRefusal_ = written.code;
        return;
      }
      WaitForJournal(lock);
      const BatchState state = RecordSendOutcome(journal_, *row, outcome);
      ++requestsRecorded_;
      const sms::Failure& failure = outcome.failure();
      if (state == BatchState::Unknown) {
        lock.unlock();
        const Finding finding = SettleLostReply(*row);
        lock.lock();
        if (finding.state == BatchState::Accepted) Settled(batch);
        if (finding.state != BatchState::NotSent) return;  // accepted, or left unknown for later
      }
      if (tries >= options_.exchangeTries) {
        Stop({CampaignRunEnd::StoppedByExchange, std::nullopt, failure.detail});
        return;
      }
      if (Pause(lock, Clock::now() + options_.firstPause * (1 << std::min(tries - 1, 10)))) return;
    }
  }

  // Batches answered as accepted under an id another accepted row holds were written unknown
  // with their group; each is settled from the service's list once the calls are done, as a
  // lost reply is, and never sent again by the run.
  void SettleHeld() {
    try {
      for (const auto& [row, recipients] : std::exchange(held_, {})) {
        if (interrupt_.stop_requested()) break;  // left unknown, for the next run's settling
        if (Reconcile(journal_, row, service_.listing, options_.reconcile, interrupt_).state != BatchState::Accepted) {
          continue;
        }
        counts_.batchesDone += 1;
        counts_.recipientsDone += recipients;
      }
      TellProgress();
    } catch (JournalError& error) {
      error.WithSentBefore({requestsSent_, requestsRecorded_});
      throw;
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
  std::vector<BeginRequest*> begins_;  // rows waiting for the next group commit
  std::vector<Deferred> outcomes_;      // calls ended, to be written with the next commit
  struct ReadyBatch {
    CampaignBatch batch;
    std::int64_t row;
  };
  std::deque<ReadyBatch> ready_;
  std::vector<std::pair<std::int64_t, std::size_t>> held_;  // rows written unknown for a held id, and their recipients  // batches whose rows are written, in order, before the queue's
  // How many rows are written ahead of the calls: as many as go at once, unless the calls
  // are paced, when a row is written just before its call.
  const std::size_t ahead_ = options_.batchesPerMinute <= 0 && options_.parallel > 1
                                 ? static_cast<std::size_t>(options_.parallel) : 0;
  bool journalBusy_ = false;            // a worker is committing a group outside the lock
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
