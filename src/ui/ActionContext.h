// The service context of one user action. The call runs on a worker thread, so its
// failure notice only keeps each report; back on the GUI thread the window shows their
// boxes, in order, before it writes the result, and never presents an operation's
// failure value as if the service had sent it.
#pragma once

#include <stop_token>
#include <vector>

#include "uSmsUtils.h"

class Dialogs;

class ActionContext {
 public:
  ActionContext(const sms::ServiceSettings& settings, sms::ExchangeTrace trace = {});

  // The notice refers to this object.
  ActionContext(const ActionContext&) = delete;
  ActionContext& operator=(const ActionContext&) = delete;

  // For the call, on whatever thread runs it; stop abandons it.
  const sms::ServiceContext& Context(std::stop_token stop = {});

  // After the call, on the GUI thread.
  void ShowFailures(Dialogs& dialogs) const;
  bool ExchangeFailed() const;

 private:
  std::vector<sms::ExchangeFailureReport> failures_;
  sms::ServiceContext context_;
};
