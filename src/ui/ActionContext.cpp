/*
 * Collects the failure reports of a service call and replays them as dialogs afterwards. The
 * callback appends to failures_ without a lock, so the call must have ended before ShowFailures or
 * ExchangeFailed reads the list.
 */
#include "ActionContext.h"

#include <QString>

#include <utility>

#include "Dialogs.h"

ActionContext::ActionContext(const sms::ServiceSettings& settings, sms::ExchangeTrace trace)
    : context_{settings,
               [this](const sms::ExchangeFailureReport& report) { failures_.push_back(report); },
               std::move(trace)} {}

const sms::ServiceContext& ActionContext::Context(std::stop_token stop) {
  // The one context is reused, so a reference returned earlier sees the new token too.
  context_.stop = std::move(stop);
  return context_;
}

void ActionContext::ShowFailures(Dialogs& dialogs) const {
  for (const sms::ExchangeFailureReport& report : failures_) {
    dialogs.ShowFailure(QString::fromStdString(report.message),
                        QString::fromStdString(report.detail));
  }
}

bool ActionContext::ExchangeFailed() const { return !failures_.empty(); }
