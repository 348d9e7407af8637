// While the window is open it keeps the account's received messages synced with the service:
// at the settings' pace (every 2 minutes unless told; never by itself at zero) and on request,
// one sync at a time on a thread of its own with a journal connection of its own, so that input
// is never held up. It keeps a line of when it last synced and how that went, the problem of the
// last try for the window's status line, and the account's unread count. It shows no boxes.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <smsdesk/Client.h>
#include <smsdesk/SecretText.h>
#include <smsdesk/ServiceSettings.h>

#include "BackgroundJob.h"

class InboxSync final : public QObject {
  Q_OBJECT

 public:
  // The account as the window holds it now: its user name and typed password.
  struct Account {
    std::string userName;
    sms::SecretText password;
  };
  struct Choices {
    std::vector<std::string> optOutKeywords;  // none: no reply opts out
    std::chrono::milliseconds every{std::chrono::minutes(2)};  // zero: only on request
  };

  InboxSync(std::filesystem::path journalFolder, sms::ServiceSettings settings, sms::ExchangeTrace trace,
            std::function<Account()> account, Choices choices, QObject* parent = nullptr);

  // Another pace or other keywords from now on.
  void Use(Choices choices);

  // A sync now, as the timer takes one; nothing while one runs. Without a user name and a
  // password it asks nothing and its problem says so.
  void SyncNow();
  // The unread count the store holds now, read on the job's thread; nothing while a sync runs.
  void CountUnread();
  bool Busy() const { return job_.Busy(); }

  std::size_t Unread() const { return unread_; }
  // When it last synced and how it went.
  QString Line() const;
  // Why the last try did not sync; empty when it did, or before the first.
  QString Problem() const { return problem_; }
  // The account of the last sync or count, whose unread count this is.
  const std::string& UserName() const { return userName_; }

 signals:
  // The line, the problem, the unread count or Busy changed.
  void changed();
  // A sync ended; what it kept is in the store.
  void synced();

 private:
  void Start(bool withService);

  std::filesystem::path journalFolder_;
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  std::function<Account()> account_;
  Choices choices_;
  QTimer timer_;
  std::size_t unread_ = 0;
  std::string userName_;
  QString line_;
  QString problem_;
  QDateTime lastSynced_;
  bool syncing_ = false;         // the job running is a sync, not a count
  bool syncAfterCount_ = false;  // a sync was asked while a count ran
  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
