/*
 * Runs a campaign through a background job and tells the outcome by signals. Run hands the job one
 * function that opens the journal and sends through a desk, and another that emits finished with
 * what the first left in a shared Ended. Progress goes back through the job's Post. Pause and the
 * destructor both stop the job; the destructor alone also ends the call in flight.
 */
#include "CampaignWorker.h"

#include "CampaignTexts.h"

#include <memory>
#include <utility>

#include <smsdesk/Client.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/SendingDesk.h>

namespace sending = smsdesk::sending;

CampaignWorker::CampaignWorker(sms::ServiceSettings settings, sms::ExchangeTrace trace,
                               std::filesystem::path journalFolder, sending::CampaignRunOptions options,
                               QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      trace_(std::move(trace)),
      journalFolder_(std::move(journalFolder)),
      options_(options) {}

CampaignWorker::~CampaignWorker() {
  // The client alone holds this token; the job's own stop reaches the desk as pause, which lets
  // batches in flight finish.
  abandon_.request_stop();
  job_.Stop();
}

void CampaignWorker::Run(const sending::CampaignRecord& campaign, sms::SecretText password, bool beforeItsTime) {
  // Checked before name_ and progress_ change, so a call during a run leaves the running
  // campaign's values in place.
  if (job_.Busy()) return;
  name_ = QString::fromStdString(campaign.name);
  progress_.reset();
  struct Ended {
    sending::CampaignRunResult result;
    QString problem;
  };
  auto ended = std::make_shared<Ended>();
  job_.Start(
      [this, ended, campaign, password = std::move(password), beforeItsTime, abandon = abandon_.get_token()](
          std::stop_token pause) {
        try {
          // A connection of this thread's own: the window's stays free for its sends.
          sending::SendJournal journal = sending::SendJournal::Open(journalFolder_);
          const sms::Client client(settings_, trace_, abandon);
          sending::SendingDesk desk(&journal, client, {campaign.endpoint, campaign.userName, password},
                                    options_.reconcile);
          const auto progress = [this](const sending::CampaignProgress& now) {
            job_.Post([this, now] {
              // Stored before the signal, so a receiver that asks LastProgress finds the same
              // figures.
              progress_ = now;
              emit progressed(now);
            });
          };
          ended->result = desk.RunCampaign(campaign, {options_, pause, progress, sending::UtcNow(), beforeItsTime});
        } catch (const sending::JournalError& error) {
          // Not an exchange: what was sent before it is recorded, and the next run settles it.
          ended->result.end = sending::CampaignRunEnd::Unknown;
          ended->problem = JournalFailureText(error);
        } catch (const sending::CampaignError& error) {
          ended->result.end = sending::CampaignRunEnd::Busy;
          ended->problem = QString::fromUtf8(error.what());
        }
      },
      [this, ended](std::exception_ptr) { emit finished(ended->result, ended->problem); });
  emit started();
}

void CampaignWorker::Pause() { job_.Stop(); }
