#include <smsdesk/JournalTime.h>

#include "InboxActions.h"

namespace cli {

using nlohmann::json;
using namespace smsdesk::sending;

Account InboxAccountOf(const CommandRun& run) { return {run.settings.service.endpointUrl, run.userName(), {}}; }

json MessageJson(const ReceivedMessage& message) {
  json answers = nullptr;
  if (message.answers) {
    answers = {{"campaign", message.answers->campaign ? json(*message.answers->campaign) : json(nullptr)},
               {"batchId", message.answers->batchId ? json(*message.answers->batchId) : json(nullptr)}};
  }
  json contact = nullptr;
  if (message.contactId) contact = {{"id", *message.contactId}, {"name", message.contactName}};
  return {{"messageId", message.messageId}, {"from", message.from},         {"to", message.to},
          {"text", message.text},           {"receivedAt", UtcText(message.receivedUtc)},
          {"read", message.read},           {"contact", contact},           {"answers", answers},
          {"optedOut", message.optedOut}};
}

}  // namespace cli
