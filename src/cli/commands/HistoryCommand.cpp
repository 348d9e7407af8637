/*
 * Describes the command that lists the journal's batches, with purging as its one action. Its own
 * options only record what was asked: how many batches to show and whether to settle the
 * unresolved ones.
 */
#include "CampaignActions.h"
#include "CommandDeclaration.h"

namespace cli {

CommandDeclaration HistoryCommand() {
  return {
      Command::History,
      "history",
      "the send journal's batches; --settle asks about unknown ones",
      "The send journal's newest batches and their states: sending, accepted, refused,\n"
      "not-sent, unknown.",
      "A batch is unknown when its request went out and no reply came; sending means the\n"
      "program sending it stopped mid-call. --settle asks the service's list of sent\n"
      "messages about each such batch of this account and endpoint; it never sends.",
      {},
      [](CLI::App& history, CliArguments& a) {
        // The smallest count is 1, so --count 0 is a usage error; the default of 10 is only named
        // here, not set.
        WholeNumberOption(history, "--count", a.count, 1, "N", "how many batches (default 10)");
        history.add_flag("--settle", a.settle,
                         "ask the service about every batch still unknown or sending;\n"
                         "exit 4 while any stays unknown");
      },
      {HistoryPurgeAction()},
      {},
      0,
      true,
  };
}

}  // namespace cli
