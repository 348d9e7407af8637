// While the window is open it runs the account's scheduled campaigns itself: every minute,
// and once shortly after start, the journal is read on a thread of its own for a campaign
// that is due, and the campaign worker, when idle, runs it with the password the window
// holds (or the one the desktop's keyring keeps for the account). Input is never held up.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <smsdesk/SecretText.h>

#include "BackgroundJob.h"

class CampaignWorker;

class DueCampaigns final : public QObject {
  Q_OBJECT

 public:
  // The account as the window holds it now: its user name and typed password.
  struct Account {
    std::string userName;
    sms::SecretText password;
  };

  DueCampaigns(CampaignWorker& worker, std::string endpoint, std::function<Account()> account,
               QObject* parent = nullptr);

  // A look now, as the timer takes one.
  void Look();
  // The journal is being read for a due campaign.
  bool Busy() const { return job_.Busy(); }
  // Another pace of looks than every minute, for a test that cannot wait minutes.
  void SetInterval(std::chrono::milliseconds every) { timer_.setInterval(every); }

  static constexpr std::chrono::minutes kEvery{1};
  static constexpr std::chrono::seconds kFirstLook{5};

 private:
  CampaignWorker& worker_;
  std::string endpoint_;
  std::function<Account()> account_;
  QTimer timer_;
  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
