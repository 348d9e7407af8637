// The campaign dialog showing a 100,000-recipient report, offscreen: the time from choosing
// the report's page to its table filled, beside the time the store's read alone takes, so
// the difference is the dialog's own filling. Medians of interleaved rounds. The goal: the
// report shown within 20 ms after the store is read.
//
//   bench_dialog_fill [--recipients N] [--rounds N]
#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <smsdesk/CampaignReport.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/DeliveryRecords.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/SendJournal.h>

#include "BenchCampaign.h"
#include "CampaignDialog.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;
using Clock = std::chrono::steady_clock;

// Compared with the show median minus the read median, so the store's own reading time doesn't
// count against it.
constexpr double kGoalMs = 20;
// Zero-based positions in the tabCampaign widget; they must follow the order of the dialog's tabs.
constexpr int kReportPage = 2;
constexpr int kCampaignsPage = 1;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A campaign of `recipients` in batches of 100, every batch accepted and its final report kept.
sending::CampaignRecord StoreReportedCampaign(sending::SendJournal& journal, int recipients) {
  sending::CampaignStore store(journal);
  sending::CampaignPlan plan;
  // The division rounds up: 100000 recipients ask for 1000 batches, and 101 would ask for 2. The
  // plan's total is summed from the batches themselves, not taken from the argument.
  for (const sms::ArrayOfString& batch : bench::BenchBatches((recipients + 99) / 100, 100)) {
    plan.batches.push_back({"hello", batch, 1});
    plan.recipients += batch.size();
  }
  plan.rows = plan.recipients;
  const sending::CampaignRecord campaign =
      store.Create({"big", "http://127.0.0.1:1/SendService.svc", "u1", "30001", false, "bench"}, plan, {});
  std::int32_t batchId = 1000;
  // The batches are read back from the store rather than taken from the plan, because BeginBatch
  // works on the campaign's stored batches.
  for (const sending::CampaignBatch& batch : store.Batches(campaign.id)) {
    const sending::BatchDraft draft{campaign.endpoint, campaign.userName, campaign.sender, batch.recipients,
                                    batch.text, false};
    const auto row = store.BeginBatch(campaign.id, batch, draft);
    // The row from BeginBatch ties the acceptance and the delivery below to the same send. The id
    // is raised before use, so the first batch gets 1001 and each one has its own.
    journal.MarkAccepted(*row, ++batchId);
    sending::BatchDelivery delivery{batchId, 0, {}};
    for (const std::string& number : batch.recipients) delivery.recipients.push_back({number, 1});
    sending::RecordDelivery(journal, *row, delivery, sending::UtcNow());
  }
  return campaign;
}

}  // namespace

int main(int argc, char** argv) {
  int recipients = 100000;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    // The value is consumed with its flag; a flag that comes last, with no value after it, is
    // ignored and the default stays.
    if (std::strcmp(argv[i], "--recipients") == 0 && i + 1 < argc) {
      recipients = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    }
  }
  // Qt picks its platform while QApplication is constructed, so this has to come first. A platform
  // already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  // Declared before the journal and the harness, so it is destroyed after them and its files are
  // removed last.
  QTemporaryDir folder;
  auto journal = std::make_shared<sending::SendJournal>(sending::SendJournal::Open(folder.path().toStdString()));
  const sending::CampaignRecord campaign = StoreReportedCampaign(*journal, recipients);

  WindowHarness harness(sms::BuiltInServiceSettings());
  if (!harness.Activate()) return 1;
  harness.FillValidInputs();
  // The journal is handed over before the click, so the dialog opens on the campaign stored above.
  // It is shared because the rounds below also read from it directly.
  harness.Window().UseSendJournal(journal, "", {});
  harness.Click("btnSendToList");
  auto* dialog = harness.Window().findChild<CampaignDialog*>();
  if (!dialog) return 1;
  auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabCampaign"));
  auto* campaigns = dialog->findChild<QTableWidget*>(QStringLiteral("tblCampaigns"));
  auto* report = dialog->findChild<QTableWidget*>(QStringLiteral("tblReport"));
  tabs->setCurrentIndex(kCampaignsPage);
  QApplication::processEvents();
  if (campaigns->rowCount() != 1) {
    std::fprintf(stderr, "the dialog lists %d campaigns, not the one stored\n", campaigns->rowCount());
    return 1;
  }
  // As the dialog selects a row itself: a page not shown has no width for selectRow.
  campaigns->selectionModel()->setCurrentIndex(campaigns->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

  std::vector<double> reads;
  std::vector<double> shows;
  int shownRows = 0;
  for (int round = 0; round < rounds; ++round) {
    // Each round times the bare read right before the dialog's, so a slow spell of the machine
    // tends to weigh on both medians.
    const auto readStart = Clock::now();
    const sending::CampaignReport read = sending::ReadCampaignReport(*journal, campaign);
    reads.push_back(Ms(Clock::now() - readStart));
    // Leaving the report page is not timed, but it is needed: choosing a page that is already
    // current changes nothing, so later rounds would measure no read or fill.
    tabs->setCurrentIndex(kCampaignsPage);
    QApplication::processEvents();
    const auto showStart = Clock::now();
    tabs->setCurrentIndex(kReportPage);  // reads the report and fills the table
    QApplication::processEvents();       // and paints it
    shows.push_back(Ms(Clock::now() - showStart));
    // A missing table counts as 0 rows, which fails the row check at the end instead of crashing
    // here.
    shownRows = report ? report->rowCount() : 0;
    if (read.recipients.size() != static_cast<std::size_t>(recipients)) return 1;
  }
  const double read = bench::Median(reads);
  const double show = bench::Median(shows);
  std::printf("the campaign dialog's report of %d recipients (%d rows shown), offscreen, %d rounds\n", recipients,
              shownRows, rounds);
  std::printf("  the store read alone (ReadCampaignReport): %.1f ms\n", read);
  std::printf("  the report page chosen to its table filled and painted: %.1f ms\n", show);
  // A difference of two medians, not a median of differences: a show of 95 ms and a read of 80 ms
  // give 15 ms, within the goal.
  std::printf("  the dialog's own part: %.1f ms\n", show - read);
  std::printf("goal: shown within %.0f ms after the store is read: %s (%.1f ms)\n", kGoalMs,
              show - read <= kGoalMs && shownRows == recipients ? "met" : "NOT met", show - read);
  // Only the row count decides the exit status; a missed time goal is printed but still exits with
  // 0.
  return shownRows == recipients ? 0 : 1;
}
