#include "WindowJournal.h"

#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include <smsdesk/SendJournal.h>

#include "uMain.h"

void OpenJournalFor(TfrmMain& window, const std::filesystem::path& folder,
                    smsdesk::sending::ReconcileOptions checks) {
  std::shared_ptr<smsdesk::sending::SendJournal> journal;
  std::string problem;
  try {
    journal = std::make_shared<smsdesk::sending::SendJournal>(smsdesk::sending::SendJournal::Open(folder));
  } catch (const smsdesk::sending::JournalError& error) {
    problem = error.what();
    std::cerr << "smsdesk: " << problem << '\n';
  }
  window.UseSendJournal(std::move(journal), std::move(problem), checks);
}
