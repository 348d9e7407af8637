#include "RepeatedBatch.h"

namespace smsdesk::sending {

std::optional<JournalBatch> AcceptedRepeatOf(SendJournal& journal, const BatchDraft& draft,
                                             UtcTime now, std::chrono::minutes within) {
  std::optional<JournalBatch> newest;
  // Rows come in the order they were written, so of two written in the same tick the later wins.
  for (JournalBatch& batch : journal.InStates({BatchState::Accepted})) {
    const BatchDraft& sent = batch.batch;
    const bool same = sent.endpoint == draft.endpoint && sent.userName == draft.userName &&
                      sent.sender == draft.sender && sent.text == draft.text &&
                      sent.recipients == draft.recipients;
    const bool recent = batch.writtenUtc <= now && now - batch.writtenUtc <= within;
    if (same && recent && (!newest || batch.writtenUtc >= newest->writtenUtc)) {
      newest = std::move(batch);
    }
  }
  return newest;
}

}  // namespace smsdesk::sending
