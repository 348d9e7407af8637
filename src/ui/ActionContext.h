// The service context of one user action: its failure notice shows the message box
// and remembers that the exchange failed, so the window never presents an
// operation's failure value as if the service had sent it.
#pragma once

#include "uSmsUtils.h"

class Dialogs;

class ActionContext {
 public:
  ActionContext(const sms::ServiceSettings& settings, Dialogs& dialogs,
                sms::ExchangeTrace trace = {});

  // The notice refers to this object.
  ActionContext(const ActionContext&) = delete;
  ActionContext& operator=(const ActionContext&) = delete;

  const sms::ServiceContext& Context() const;
  bool ExchangeFailed() const;

 private:
  bool exchangeFailed_ = false;
  sms::ServiceContext context_;
};
