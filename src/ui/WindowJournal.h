// The program's send journal handed to its window.
#pragma once

#include <filesystem>

#include <smsdesk/Reconciliation.h>

class TfrmMain;

// Opens the journal in folder for the window. A journal that cannot be used is said on
// standard error, and the window sends without one, saying so with each send.
void OpenJournalFor(TfrmMain& window, const std::filesystem::path& folder,
                    smsdesk::sending::ReconcileOptions checks);
