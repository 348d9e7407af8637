// smsdesk-cli inbox sync|list|read and conversation: received messages kept in the store of
// the state folder, each action declared in the file of its run.
#pragma once

#include <nlohmann/json.hpp>

#include <smsdesk/InboxDesk.h>

#include "Commands.h"
#include "commands/CommandDeclaration.h"

namespace cli {

CommandDeclaration InboxSyncAction();
CommandDeclaration InboxListAction();
CommandDeclaration InboxReadAction();

int RunConversation(const CommandRun& run);

// The account the store keeps received messages under: the settings' endpoint and user name.
smsdesk::sending::Account InboxAccountOf(const CommandRun& run);

// One kept message as inbox list and conversation write it in JSON.
nlohmann::json MessageJson(const smsdesk::sending::ReceivedMessage& message);

}  // namespace cli
