#include "DueCampaigns.h"

#include <memory>
#include <optional>
#include <utility>

#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/SendJournal.h>

#include "CampaignWorker.h"
#include "PasswordKeyring.h"

namespace sending = smsdesk::sending;

DueCampaigns::DueCampaigns(CampaignWorker& worker, std::string endpoint, std::function<Account()> account,
                           QObject* parent)
    : QObject(parent), worker_(worker), endpoint_(std::move(endpoint)), account_(std::move(account)) {
  setObjectName(QStringLiteral("dueCampaigns"));
  timer_.setInterval(kEvery);
  connect(&timer_, &QTimer::timeout, this, &DueCampaigns::Look);
  timer_.start();
  QTimer::singleShot(kFirstLook, this, &DueCampaigns::Look);
}

void DueCampaigns::Look() {
  if (job_.Busy() || worker_.Running()) return;
  Account account = account_();
  if (account.userName.empty()) return;
  struct Found {
    std::optional<sending::CampaignRecord> campaign;
    sms::SecretText password;
  };
  auto found = std::make_shared<Found>();
  found->password = std::move(account.password);
  job_.Start(
      [found, folder = worker_.JournalFolder(), endpoint = endpoint_, userName = account.userName](std::stop_token) {
        // A connection of this thread's own: the window's stays free for its sends.
        sending::SendJournal journal = sending::SendJournal::Open(folder);
        sending::CampaignStore store(journal);
        const sending::UtcTime now = sending::UtcNow();
        for (sending::CampaignRecord& campaign : store.All()) {
          if (campaign.endpoint == endpoint && campaign.userName == userName &&
              sending::HasDueWork(store, campaign, now)) {
            found->campaign = std::move(campaign);
            break;
          }
        }
        if (!found->campaign || !found->password.Text().empty()) return;
        // Nothing typed: the keyring's, when it keeps one. No Secret Service is no password.
        try {
          if (auto kept = smsdesk::KeptPassword(endpoint, userName)) found->password = std::move(*kept);
        } catch (const smsdesk::KeyringError&) {
        }
      },
      [this, found](std::exception_ptr error) {
        // A journal that cannot be read now is looked at again at the next minute.
        if (error || !found->campaign || found->password.Text().empty() || worker_.Running()) return;
        worker_.Run(*found->campaign, std::move(found->password), false);
      });
}
