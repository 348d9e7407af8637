// The campaign dialog's own texts: what a plan holds, what a run ended with, the campaigns'
// states and what a screen reader says of each control. Written in today's Persian letters
// (Farsi Yeh U+06CC, Keheh U+06A9) with ASCII digits, as the window's hints are.
#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignPace.h>
#include <smsdesk/CampaignLifecycle.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignSchedule.h>
#include <smsdesk/DeliveryStates.h>

#include "AccessibleTexts.h"

// Rows, valid, invalid, duplicates, opted out.
QString PlanCountsLine(const smsdesk::sending::CampaignPlan& plan);
// Each row the plan left out, in the list's order: its row, its number and why, one a line.
QString WrongRowsText(const smsdesk::sending::CampaignPlan& plan);
// The parts and batches beside the credit; credit is empty when it could not be read, and
// creditProblem then says why.
QString PlanCostLine(const smsdesk::sending::CampaignPlan& plan, std::optional<double> credit,
                     const QString& creditProblem);
// Batches and recipients done of all; the same with the run's pace.
QString CountsLine(const smsdesk::sending::CampaignProgress& progress);
QString ProgressLine(const smsdesk::sending::CampaignProgress& progress);
// Batches a minute and the time left, as the command line writes them.
QString PaceLine(const smsdesk::sending::CampaignPace& pace);
// How a run ended; problem is the journal's line when it could not be used.
// A journal failure in the window's words, with what had been sent before it.
QString JournalFailureText(const smsdesk::sending::JournalError& error);
QString RunEndLine(const smsdesk::sending::CampaignRunResult& result, const QString& problem);
// finished, being sent, unfinished.
QString CampaignStateText(const smsdesk::sending::CampaignCounts& counts, bool running);

// Delivered, not delivered and pending, and what has no report, with whether it may change.
QString TotalsLine(const smsdesk::sending::DeliveryTotals& totals);
// A recipient's state as the delivery action shows it; for one without a state yet, a word
// that says so.
QString ReportStateText(smsdesk::sending::DeliveryState state);
// The state filter's first entry, the one for every recipient the message did not reach,
// and the one for recipients without a state.
QString AllStatesText(std::size_t count);
QString AllNotDeliveredText(std::size_t count);
QString StateFilterText(smsdesk::sending::DeliveryState state, std::size_t count);
// Asked before the recipients the message did not reach are sent it again.
QString ResendQuestion(std::size_t recipients, const QString& name);
// The same, when earlier resends of the campaign already hold some of those recipients.
QString ResendAgainQuestion(std::size_t recipients, const QString& name,
                            const std::vector<smsdesk::sending::HeldResend>& earlier);
// The file's path reads left to right inside the Persian line.
QString ExportedLine(const QString& file);
// The campaign name the dialog offers: the list and when it was made, in the locale's calendar.
QString DefaultCampaignName(const QString& when);
// The tables' column headers, by column.
QString CampaignsHeader(int column);
QString ReportHeader(int column);
QString ReportSearchPlaceholder();
// The exports' column of the seen time in the Solar Hijri calendar, beside the ISO one.
std::string SolarHijriSeenAtHeader();

// A scheduled campaign's time in its zone and the locale's calendar; empty when it has none.
QString ScheduledTimeText(const smsdesk::sending::CampaignSchedule& schedule);
// Its send window's hours in its zone; empty when it has none.
QString SendWindowLine(const smsdesk::sending::CampaignSchedule& schedule);
// A campaign kept for its time, as the run bar tells it.
QString ScheduledLine(const QString& time);
// Asked before a campaign is cancelled.
QString CancelCampaignQuestion(const QString& name);

// At start, in the window's result area: campaigns left unfinished, to be run on.
QString UnfinishedCampaignsLine(const QStringList& names);

// Why the campaign dialog does not open: detail is the journal's own line, if any.
QString CampaignsNeedJournalText(const std::string& detail);
// The same for the phone book, whose contacts are kept in the journal's file.
QString PhoneBookNeedsJournalText(const std::string& detail);

// The dialog's controls that take the focus, by object name.
const QList<AccessibleText>& CampaignAccessibleTexts();
