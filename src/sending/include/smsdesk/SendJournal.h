// The send journal: one row per batch, committed before its request goes out and moved on
// once the call ends, so that no batch is ever lost track of or sent twice unknowingly.
// One SQLite file, shared safely by every program of one user at once. Never a password.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace smsdesk::sending {

class SqliteDatabase;

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

inline constexpr char kJournalFileName[] = "sending.sqlite";

enum class BatchState {
  Sending,   // written, and the request may be on its way
  Accepted,  // the service gave it a batch id
  Refused,   // the service answered with another code
  NotSent,   // it surely did not reach the service
  Unknown,   // the request went out in full and no reply came: the service may have acted
};

std::string_view StateName(BatchState state);  // "sending", "accepted", "refused", "not-sent", "unknown"
std::optional<BatchState> StateNamed(std::string_view name);

// What a batch is, as the caller is about to send it.
struct BatchDraft {
  std::string endpoint;  // where it goes: only that service can say what became of it
  std::string userName;  // the account (a name, never its password)
  std::string sender;
  std::vector<std::string> recipients;
  std::string text;
  bool flash = false;
};

struct JournalBatch {
  std::int64_t row = 0;  // the journal's own number of the batch
  BatchDraft batch;
  UtcTime writtenUtc{};
  std::string writtenServiceClock;  // the same moment on the service's clock, as it writes times
  BatchState state = BatchState::Sending;
  std::optional<std::int32_t> batchId;  // accepted
  std::optional<std::int32_t> code;     // refused
  std::string detail;                   // why it is not-sent or unknown
  bool reconciled = false;              // its state came from the service's list of sent messages
  int checks = 0;                       // how often that list was asked about it
  UtcTime updatedUtc{};
  std::int64_t ownerProcess = 0;  // the process that wrote it
};

// What had gone to the service when the journal failed, for a front door to say. Every
// request's row was written before it went; one whose outcome could not be recorded stays
// "sending", and settling decides it later.
struct SentBeforeFailure {
  std::size_t batchesSent = 0;      // requests that went out before the journal failed
  std::size_t batchesRecorded = 0;  // of those, the ones whose outcome the journal holds
};

// The journal cannot be used. what() is one line that names the file and says why.
class JournalError : public std::runtime_error {
 public:
  JournalError(const std::filesystem::path& file, const std::string& reason);
  const std::filesystem::path& File() const { return file_; }

  // Empty when nothing was being sent; set by the sending that met the failure.
  const std::optional<SentBeforeFailure>& SentBefore() const { return sentBefore_; }
  JournalError& WithSentBefore(SentBeforeFailure sent) {
    sentBefore_ = sent;
    return *this;
  }

 private:
  std::filesystem::path file_;
  std::optional<SentBeforeFailure> sentBefore_;
};

// What marking a row accepted did. Only Accepted changed anything.
enum class AcceptOutcome {
  Accepted,
  AlreadySettled,  // another program settled the row first; it stays as that one settled it
  IdHeld,          // another accepted row of the same account and service holds the batch id
  MessageClaimed,  // another row claimed one of the listed message ids
};

struct AcceptResult {
  AcceptOutcome outcome = AcceptOutcome::Accepted;
  std::int64_t holder = 0;  // IdHeld, MessageClaimed: that row

  explicit operator bool() const { return outcome == AcceptOutcome::Accepted; }
};

// What the end of a call makes of its batch's row, kept to be written together with others.
struct BatchOutcome {
  std::int64_t row = 0;
  BatchState state = BatchState::Accepted;
  std::optional<std::int32_t> batchId;  // accepted
  std::optional<std::int32_t> code;     // refused
  std::string detail;                   // not-sent or unknown
};

struct JournalOptions {
  // How long to wait for another program that holds the journal's lock.
  std::chrono::milliseconds busyTimeout{5000};
};

class SendJournal {
 public:
  // Opens the journal in folder, making the folder (0700) and the file (0600) when missing,
  // and brings its schema up to date. Throws JournalError.
  static SendJournal Open(const std::filesystem::path& folder, JournalOptions options = {});

  SendJournal(SendJournal&&) noexcept;
  SendJournal& operator=(SendJournal&&) noexcept;
  ~SendJournal();

  const std::filesystem::path& File() const { return file_; }
  const JournalOptions& Options() const { return options_; }

  // A connection of its own to the same file, for another thread. Throws JournalError.
  SendJournal OpenAnother() const;

  // Writes the batch as sending and commits it; returns its row. alsoRecord, when given,
  // runs in the same transaction with the new row, for a record that must stand or fall
  // with it (a campaign's link to its batch); when it returns false, having written nothing
  // itself, nothing is written and Begin returns 0.
  std::int64_t Begin(const BatchDraft& draft,
                     const std::function<bool(SqliteDatabase&, std::int64_t row)>& alsoRecord = {});

  // Begin for several batches at once, with the outcomes of earlier ones, in one transaction
  // and so one wait for the disk. alsoRecord gets each draft's index; a draft it refuses
  // (having written nothing itself) is left unwritten and its row is 0, while the others
  // are written. Each outcome is left as it was written (see WriteOutcomes).
  using AlsoRecordEach = std::function<bool(SqliteDatabase&, std::size_t draft, std::int64_t row)>;
  std::vector<std::int64_t> BeginMany(const std::vector<const BatchDraft*>& drafts,
                                      std::vector<BatchOutcome>& outcomes,
                                      const AlsoRecordEach& alsoRecord = {});
  // The outcomes in one transaction, each as Mark... below would write it. An accepted one
  // whose batch id another accepted row of the same account and service holds is written
  // unknown with HeldBatchIdDetail instead, and left so in outcomes: that answer is not the
  // service's, and the service's list settles the batch.
  void WriteOutcomes(std::vector<BatchOutcome>& outcomes);

  // Each moves a row on only while it is still sending or unknown, and says whether it did:
  // what another program settled first stays as it settled it. MarkAccepted also refuses a
  // batch id that another accepted row of the same account and service holds (IdHeld): one
  // id is never two batches, so that answer is not the service's and the batch is a maybe.
  AcceptResult MarkAccepted(std::int64_t row, std::int32_t batchId);
  bool MarkRefused(std::int64_t row, std::int32_t code);
  bool MarkNotSent(std::int64_t row, const std::string& detail, bool reconciled = false);
  bool MarkUnknown(std::int64_t row, const std::string& detail);
  // Found in the service's list: accepted with batchId, and every listed message id of the
  // batch claimed for it. Changes nothing when another row claimed one of them
  // (MessageClaimed), holds batchId (IdHeld), or settled this row first.
  AcceptResult SettleFound(std::int64_t row, std::int32_t batchId,
                           const std::vector<std::int32_t>& messageIds);
  // One more look at the list that did not settle it.
  void CountCheck(std::int64_t row);

  std::optional<JournalBatch> Find(std::int64_t row);
  std::vector<JournalBatch> Newest(std::size_t count);
  // Oldest first.
  std::vector<JournalBatch> InStates(const std::vector<BatchState>& states);
  bool IsClaimedByOther(std::int32_t messageId, std::int64_t row);
  // The accepted row of this account and service that claimed a listed message id, if any:
  // its time written and the service's listed time of it are one moment on the two clocks.
  std::optional<JournalBatch> ClaimantOf(std::int32_t messageId, const std::string& endpoint,
                                         const std::string& userName);
  // Another accepted row of the same account and service as row that holds batchId.
  std::optional<std::int64_t> HolderOfBatchId(std::int64_t row, std::int32_t batchId);

  // For code beside the journal's own tables (campaigns, reports) in this library.
  SqliteDatabase& Database();

 private:
  SendJournal(std::filesystem::path file, std::unique_ptr<SqliteDatabase> database, JournalOptions options);
  template <typename Work>
  auto Guarded(Work&& work);
  bool MoveOn(const BatchOutcome& outcome, bool reconciled);
  AcceptResult Accept(std::int64_t row, std::int32_t batchId, const std::vector<std::int32_t>& messageIds,
                      bool reconciled);

  std::filesystem::path file_;
  std::unique_ptr<SqliteDatabase> database_;
  JournalOptions options_;
};

// A process that wrote a sending row and is still running may still get its reply.
bool ProcessIsRunning(std::int64_t process);

}  // namespace smsdesk::sending
