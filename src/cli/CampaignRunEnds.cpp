#include "CampaignRunEnds.h"

#include "CodeTexts.h"

namespace cli {

using namespace smsdesk::sending;

CampaignRunOptions RunOptionsOf(const CommandRun& run) {
  CampaignRunOptions options;
  options.batchesPerMinute = run.arguments.campaign.rate;
  options.parallel = run.arguments.campaign.parallel;
  options.reconcile.tolerance = run.settings.listingTolerance;
  options.reconcile.pause = run.settings.listingRecheck;
  return options;
}

namespace {

// When a stopping code lets the run go on: the daily limit is the account's recipients a day.
std::string AfterStopText(std::int32_t code) {
  if (code == 4) {
    return " (code 4 is the account's daily limit of recipients: run it again after midnight by the service's "
           "clock, when a new day's limit begins)";
  }
  return "";
}

}  // namespace

RunEnd EndOf(const CampaignRunResult& result, const CampaignCounts& counts, const std::string& name) {
  switch (result.end) {
    case CampaignRunEnd::Done: return {};
    case CampaignRunEnd::Refused:
      return {kServiceCode, "some batches were refused, the first with code " + std::to_string(result.code.value_or(0)) +
                                " " + std::string(sms::SendResultText(result.code.value_or(0)))};
    case CampaignRunEnd::StoppedByCode:
      return {kServiceCode, "stopped by code " + std::to_string(*result.code) + " " +
                                std::string(sms::SendResultText(*result.code)) + "; " +
                                std::to_string(counts.pending) + " recipients are left: smsdesk-cli campaign run " +
                                name + " goes on from here" + AfterStopText(*result.code)};
    case CampaignRunEnd::StoppedByExchange:
      return {kExchangeFailed, "stopped: the exchange with the service kept failing (" + result.detail +
                                   "); nothing unsent is in doubt"};
    case CampaignRunEnd::Unknown:
      return {kMaybeActed, std::to_string(counts.unknown) +
                               " recipients are in batches the service may or may not have taken; "
                               "running the campaign again asks its list of sent messages first"};
    case CampaignRunEnd::Interrupted:
      return {kInterrupted, "interrupted: the batches in flight were finished and recorded; " +
                                std::to_string(counts.pending) + " recipients are left"};
    case CampaignRunEnd::Busy: throw UsageError("campaign \"" + name + "\" is being run by another program");
    case CampaignRunEnd::WindowClosed:
      return {kAccepted, "its send window has closed; " + std::to_string(counts.pending) +
                             " recipients are left for its next opening, when smsdesk-cli campaign run-due goes on"};
    case CampaignRunEnd::Expired:
      return {kAccepted, "campaign " + name + " has expired: the " + std::to_string(counts.pending) +
                             " recipients it had not sent to were given up"};
    case CampaignRunEnd::NotDue: break;  // said before a run, as a usage error
  }
  return {};
}

}  // namespace cli
