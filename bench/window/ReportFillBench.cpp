// The campaign dialog's delivery report table filled with a large campaign's report: the
// time from a report read from the store to its rows laid out and drawn, the goal being
// 100,000 recipients in at most 20 ms. Beside it, what else a user waits for there: reading
// the store, a state filter and a search over every row, and a sort by number.
//
//   bench_report_fill [--rows N] [--rounds N]   (100000 and 15 by default; offscreen unless
//   QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignReport.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>
#include <smsdesk/SendingDesk.h>

#include "ReportFilterModel.h"
#include "ReportTableModel.h"
#include "RowTableView.h"

namespace {

namespace sending = smsdesk::sending;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 20;
constexpr std::size_t kGoalRows = 100000;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A campaign of rows recipients stored with a name each, as a customer list makes one.
sending::CampaignRecord StoreCampaign(sending::SendJournal& journal, std::size_t rows) {
  std::string csv = "mobile,name\n";
  for (std::size_t i = 0; i < rows; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "0912%07zu,customer %zu\n", i, i);
    csv += line;
  }
  const sending::RecipientTable table = sending::ReadCsvList(csv, "customers.csv");
  sending::PlanOptions options;
  options.text = "Dear {name}, the shop opens tomorrow.";
  const sending::CampaignPlan plan = sending::MakePlan(table, "customers.csv", options);
  return sending::SendingDesk(journal).CreateCampaign(
      {"bench", "http://127.0.0.1/", "demo", "30001234", false, "customers.csv"}, plan,
      sending::FieldsOfPlan(table, std::nullopt, "customers.csv", plan));
}

// The median of rounds timings of step, each after prepare (not timed).
double MedianOf(int rounds, const std::function<void()>& prepare, const std::function<void()>& step) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    const Clock::time_point start = Clock::now();
    step();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  return Median(times);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::size_t rows = kGoalRows;
  int rounds = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  QApplication application(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  sending::SendJournal journal = sending::SendJournal::Open(folder.path().toStdString());
  const sending::CampaignRecord campaign = StoreCampaign(journal, rows);

  std::shared_ptr<const sending::CampaignReport> report;
  const double readMs = MedianOf(std::max(1, rounds / 5), [] {}, [&] {
    report = std::make_shared<const sending::CampaignReport>(sending::ReadCampaignReport(journal, campaign));
  });

  // The table as the dialog builds it, at the dialog's size.
  ReportTableModel model;
  ReportFilterModel filter(model);
  RowTableView view(QStringLiteral("tblReport"), filter);
  view.resize(620, 300);
  view.show();
  QApplication::processEvents();
  const auto drawn = [&] {
    view.viewport()->repaint();
    QApplication::processEvents();
  };
  const auto empty = [&] {
    model.SetReport(nullptr);
    filter.SetState(std::nullopt);
    filter.SetSearch({});
    view.sortByColumn(-1, Qt::AscendingOrder);
    drawn();
  };

  const double fillMs = MedianOf(rounds, empty, [&] {
    model.SetReport(report);
    drawn();
  });
  const auto filled = [&] {
    empty();
    model.SetReport(report);
    drawn();
  };
  const double notDeliveredMs = MedianOf(rounds, filled, [&] {
    filter.SetState(ReportFilterModel::kAllNotDelivered);
    drawn();
  });
  const double searchMs = MedianOf(rounds, filled, [&] {
    filter.SetSearch(QStringLiteral("customer 4242"));
    drawn();
  });
  const double sortMs = MedianOf(rounds, filled, [&] {
    view.sortByColumn(ReportTableModel::kNumber, Qt::DescendingOrder);
    drawn();
  });

  std::printf("report table of %zu recipients (median of %d rounds)\n", rows, rounds);
  std::printf("  store read (ReadCampaignReport)   %8.2f ms\n", readMs);
  std::printf("  fill: rows laid out and drawn      %8.2f ms\n", fillMs);
  std::printf("  \"all not delivered\" filter        %8.2f ms\n", notDeliveredMs);
  std::printf("  search over number and name        %8.2f ms\n", searchMs);
  std::printf("  sort by number                     %8.2f ms\n", sortMs);
  if (rows >= kGoalRows) {
    std::printf("goal: %zu rows filled in <= %.0f ms after the store is read: %s (%.2f ms)\n", kGoalRows, kGoalMs,
                fillMs <= kGoalMs ? "met" : "NOT met", fillMs);
  } else {
    std::printf("goal: measured at %zu rows only; the goal is for %zu\n", rows, kGoalRows);
  }
  return 0;
}
