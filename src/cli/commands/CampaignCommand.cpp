/*
 * Declares two commands that only group actions. Neither has options or a run of its own: each
 * action's factory supplies those, and the list here sets which actions belong to the command.
 */
#include "CampaignActions.h"
#include "CommandDeclaration.h"

namespace cli {

// The empty braces are needs and declareOptions, since options belong to the actions.
CommandDeclaration CampaignCommand() {
  return {
      Command::Campaign,
      "campaign",
      "send one message to a list of any size, in stored batches",
      "A campaign is a named plan stored in the send journal: the recipients of a list\n"
      "in batches of at most 100, each sent once, in order, resumable.",
      "",
      {},
      {},
      {CampaignNewAction(), CampaignRunAction(), CampaignStatusAction(), CampaignListAction(),
       CampaignReportAction(), CampaignCancelAction(), CampaignDeleteAction(), CampaignRunDueAction()},
  };
}

// The fields left out keep their defaults: run is empty and actionOptional is false, so the
// command cannot be used without an action.
CommandDeclaration OptOutCommand() {
  return {
      Command::OptOut,
      "opt-out",
      "the numbers no campaign sends to",
      "The opt-out list of the account (its service and user), kept in the store of the\n"
      "state folder (--state-dir): campaign new leaves its numbers out.",
      "Numbers are stored as send reads them: 0912 123 4567 and +989121234567 are one.\n"
      "Another --state-dir is another store, with lists of its own.",
      {},
      {},
      {OptOutAddAction(), OptOutRemoveAction(), OptOutListAction(), OptOutImportAction(), OptOutExportAction()},
  };
}

}  // namespace cli
