#include "RepeatedBatch.h"

namespace smsdesk::sending {

namespace {

bool SameBatch(const BatchDraft& sent, const BatchDraft& draft) {
  return sent.endpoint == draft.endpoint && sent.userName == draft.userName && sent.sender == draft.sender &&
         sent.text == draft.text && sent.recipients == draft.recipients;
}

}  // namespace

std::optional<JournalBatch> AcceptedRepeatOf(SendJournal& journal, const BatchDraft& draft,
                                             UtcTime now, std::chrono::minutes within) {
  std::optional<JournalBatch> newest;
  // Rows come in the order they were written, so of two written in the same tick the later wins.
  for (JournalBatch& batch : journal.InStates({BatchState::Accepted})) {
    const bool recent = batch.writtenUtc <= now && now - batch.writtenUtc <= within;
    if (SameBatch(batch.batch, draft) && recent && (!newest || batch.writtenUtc >= newest->writtenUtc)) {
      newest = std::move(batch);
    }
  }
  return newest;
}

std::optional<JournalBatch> OpenRepeatOf(SendJournal& journal, const BatchDraft& draft) {
  for (JournalBatch& batch : journal.InStates({BatchState::Sending, BatchState::Unknown})) {
    if (SameBatch(batch.batch, draft) && batch.batch.flash == draft.flash) return std::move(batch);
  }
  return std::nullopt;
}

}  // namespace smsdesk::sending
