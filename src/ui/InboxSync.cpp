#include "InboxSync.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <smsdesk/InboxDesk.h>
#include <smsdesk/SendJournal.h>

#include "InboxTexts.h"

namespace sending = smsdesk::sending;

InboxSync::InboxSync(std::filesystem::path journalFolder, sms::ServiceSettings settings, sms::ExchangeTrace trace,
                     std::function<Account()> account, Choices choices, QObject* parent)
    : QObject(parent),
      journalFolder_(std::move(journalFolder)),
      settings_(std::move(settings)),
      trace_(std::move(trace)),
      account_(std::move(account)) {
  setObjectName(QStringLiteral("inboxSync"));
  connect(&timer_, &QTimer::timeout, this, &InboxSync::SyncNow);
  Use(std::move(choices));
}

void InboxSync::Use(Choices choices) {
  choices_ = std::move(choices);
  timer_.stop();
  if (choices_.every.count() > 0) {
    timer_.setInterval(choices_.every);
    timer_.start();
  }
}

QString InboxSync::Line() const {
  if (Busy()) return SyncingText();
  return line_.isEmpty() ? NotSyncedYetText() : line_;
}

void InboxSync::SyncNow() { Start(true); }

void InboxSync::CountUnread() { Start(false); }

void InboxSync::Start(bool withService) {
  if (job_.Busy()) {
    // A count is quick: the sync asked meanwhile follows it. One asked during a sync is that sync.
    syncAfterCount_ = syncAfterCount_ || (withService && !syncing_);
    return;
  }
  Account account = account_();
  if (withService && (account.userName.empty() || account.password.Text().empty())) {
    // Said once: the line stays as it is until a try goes otherwise.
    if (problem_ != SyncNeedsAccountText()) {
      problem_ = line_ = SyncNeedsAccountText();
      emit changed();
    }
    return;
  }
  if (account.userName.empty()) return;
  struct Done {
    sending::InboxSyncResult result;
    std::size_t unread = 0;
  };
  auto done = std::make_shared<Done>();
  syncing_ = withService;
  const std::string userName = account.userName;
  sending::Account kept{settings_.endpointUrl, std::move(account.userName), std::move(account.password)};
  job_.Start(
      [done, withService, kept = std::move(kept), folder = journalFolder_, settings = settings_, trace = trace_,
       keywords = choices_.optOutKeywords](std::stop_token stop) {
        // A connection of this thread's own: the window's stays free for its sends.
        sending::SendJournal journal = sending::SendJournal::Open(folder);
        if (withService) {
          const sms::Client client(settings, trace, stop);
          sending::InboxSyncChoices choices;
          choices.keywords = keywords;
          choices.stop = stop;
          done->result = sending::InboxDesk(journal, client, kept).Sync(choices);
        }
        done->unread = sending::InboxDesk(journal, kept).UnreadCount();
      },
      [this, done, withService, userName](std::exception_ptr error) {
        userName_ = userName;
        if (!error) unread_ = done->unread;
        if (withService) {
          const QDateTime now = QDateTime::currentDateTime();
          std::optional<std::string> why;
          if (error) {
            try {
              std::rethrow_exception(error);
            } catch (const std::exception& thrown) {
              why = thrown.what();
            } catch (...) {
              why = "Unknown error";
            }
          } else if (done->result.failure) {
            why = done->result.failure->detail;
          }
          if (why) {
            line_ = SyncFailedLine(now, *why, lastSynced_);
            problem_ = SyncFailedStatus(*why);
          } else {
            lastSynced_ = now;
            line_ = SyncedLine(now, done->result);
            problem_.clear();
          }
        }
        syncing_ = false;
        emit changed();
        if (withService) emit synced();
        if (std::exchange(syncAfterCount_, false)) SyncNow();
      });
  emit changed();
}
