#include "ActionContext.h"

#include <QString>

#include <utility>

#include "Dialogs.h"

ActionContext::ActionContext(const sms::ServiceSettings& settings, Dialogs& dialogs,
                             sms::ExchangeTrace trace)
    : context_{settings,
               [this, &dialogs](const sms::ExchangeFailureReport& report) {
                 exchangeFailed_ = true;
                 dialogs.ShowFailure(QString::fromStdString(report.message),
                                     QString::fromStdString(report.detail));
               },
               std::move(trace)} {}

const sms::ServiceContext& ActionContext::Context() const { return context_; }

bool ActionContext::ExchangeFailed() const { return exchangeFailed_; }
