#include "ActionContext.h"

#include <QString>

#include "Dialogs.h"

ActionContext::ActionContext(const sms::ServiceSettings& settings, Dialogs& dialogs)
    : context_{settings, [this, &dialogs](const std::string& message) {
                 exchangeFailed_ = true;
                 dialogs.ShowMessage(QString::fromStdString(message));
               }} {}

const sms::ServiceContext& ActionContext::Context() const { return context_; }

bool ActionContext::ExchangeFailed() const { return exchangeFailed_; }
