// The window's runner of campaigns: one at a time, on a thread of its own, through a journal
// connection of its own. It belongs to the window, not to the campaign dialog, so the dialog
// can close while a campaign runs; whatever stops it, the journal keeps its place.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include <smsdesk/CampaignRun.h>
#include <smsdesk/SecretText.h>
#include <smsdesk/ServiceSettings.h>

#include "BackgroundJob.h"

class CampaignWorker final : public QObject {
  Q_OBJECT

 public:
  CampaignWorker(sms::ServiceSettings settings, sms::ExchangeTrace trace, std::filesystem::path journalFolder,
                 smsdesk::sending::CampaignRunOptions options, QObject* parent = nullptr);
  // A call in flight is abandoned: its batch is left for the next run to settle.
  ~CampaignWorker() override;

  const std::filesystem::path& JournalFolder() const { return journalFolder_; }
  bool Running() const { return job_.Busy(); }
  // The campaign running, or the last one run; empty before the first.
  const QString& CampaignName() const { return name_; }
  const std::optional<smsdesk::sending::CampaignProgress>& LastProgress() const { return progress_; }

  // Does nothing while a campaign runs. The password lives only as long as the run.
  // beforeItsTime: a person asked for it now, so a scheduled campaign goes before its time
  // (its send window still holds); otherwise it goes only when due.
  void Run(const smsdesk::sending::CampaignRecord& campaign, sms::SecretText password, bool beforeItsTime = true);
  // The batches in flight are finished and recorded; the rest stay for the next run.
  void Pause();

 signals:
  // A run began: CampaignName() names it.
  void started();
  void progressed(const smsdesk::sending::CampaignProgress& progress);
  // problem: why the journal could not be used, or empty.
  void finished(const smsdesk::sending::CampaignRunResult& result, const QString& problem);

 private:
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  std::filesystem::path journalFolder_;
  smsdesk::sending::CampaignRunOptions options_;
  QString name_;
  std::optional<smsdesk::sending::CampaignProgress> progress_;
  std::stop_source abandon_;  // ends the call in flight, for the window's close alone
  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
