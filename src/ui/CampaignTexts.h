// The campaign dialog's own texts: what a plan holds, what a run ended with, the campaigns'
// states and what a screen reader says of each control. Written in today's Persian letters
// (Farsi Yeh U+06CC, Keheh U+06A9) with ASCII digits, as the window's hints are.
#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignRun.h>

#include "AccessibleTexts.h"

// Rows, valid, invalid, duplicates, opted out.
QString PlanCountsLine(const smsdesk::sending::CampaignPlan& plan);
// The parts and batches beside the credit; credit is empty when it could not be read, and
// creditProblem then says why.
QString PlanCostLine(const smsdesk::sending::CampaignPlan& plan, std::optional<double> credit,
                     const QString& creditProblem);
// Batches and recipients done of all.
QString ProgressLine(const smsdesk::sending::CampaignProgress& progress);
// How a run ended; problem is the journal's line when it could not be used.
QString RunEndLine(const smsdesk::sending::CampaignRunResult& result, const QString& problem);
// finished, being sent, unfinished.
QString CampaignStateText(const smsdesk::sending::CampaignCounts& counts, bool running);

// At start, in the window's result area: campaigns left unfinished, to be run on.
QString UnfinishedCampaignsLine(const QStringList& names);

// Why the campaign dialog does not open: detail is the journal's own line, if any.
QString CampaignsNeedJournalText(const std::string& detail);

// The dialog's controls that take the focus, by object name.
const QList<AccessibleText>& CampaignAccessibleTexts();
