// What one smsdesk-cli command line asks for. Options common to every command may come
// before or after the command; a command's own options come after it. The options are
// declared in commands/ (one file per command), each bound to a field here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "CampaignArguments.h"
#include "ContactArguments.h"
#include "RunSettings.h"

namespace cli {

enum class Command {
  None, Credit, Send, Delivery, Inbox, Messages, Parts, History, Campaign, OptOut, Login, Logout, Contacts, Groups,
  Template, Conversation
};

// A command line that cannot be run: one line for standard error, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --color auto|always|never
inline constexpr std::int32_t kColourAuto = 0;
inline constexpr std::int32_t kColourAlways = 1;
inline constexpr std::int32_t kColourNever = 2;

struct CliArguments {
  Command command = Command::None;
  smsdesk::SettingsOptions settings;
  std::optional<std::string> user;
  std::optional<std::string> passwordFile;
  bool json = false;
  std::int32_t colour = kColourAuto;
  bool help = false;
  bool version = false;
  std::vector<std::string> helpTopic;  // help COMMAND [ACTION]
  std::string action;  // the action of a command that has them ("run" of campaign run), or ""

  // send
  std::optional<std::string> from;
  bool flash = false;
  std::vector<std::string> to;
  std::optional<std::string> toFile;  // "-": standard input
  bool allowAnyNumber = false;
  bool noJournal = false;  // send without the send journal
  bool force = false;      // send a batch the journal still holds open
  std::int32_t maxParts = 0;  // 0: not given
  // send and parts
  std::optional<std::string> text;
  std::optional<std::string> textFile;  // "-": standard input
  // parts
  std::int32_t recipients = 1;
  // delivery
  std::int32_t batchId = 0;
  std::int32_t waitSeconds = -1;  // --wait: every page, until final; -1 when not given
  // delivery and messages
  bool all = false;
  // inbox, and inbox list
  bool unread = false;
  // inbox list, inbox read and conversation
  std::optional<std::string> inboxFrom;    // list --from NUMBER
  std::optional<std::string> inboxSince;   // list --since TIME
  std::optional<std::string> inboxSearch;  // list --search TEXT
  std::vector<std::string> messageIds;     // read MESSAGE_ID...
  std::optional<std::string> number;       // conversation NUMBER
  // messages
  std::int32_t messageType = 2;  // the service's code: 1 in, 2 out, 3 scheduled
  std::vector<std::string> fromNumbers;
  std::int32_t index = 1;
  std::int32_t count = 10;  // and history's
  // history
  bool settle = false;
  std::optional<std::string> purgeBefore;  // history purge --before DATE
  // campaign and opt-out
  CampaignArguments campaign;
  // contacts, groups and template, and what send and campaign take from them
  ContactArguments contacts;
};

// Throws UsageError. With --help or --version the rest need not be complete.
CliArguments ParseCliArguments(std::span<const std::string> args);

// The command's name as typed ("send"), or "" for none.
std::string CommandName(Command command);

}  // namespace cli
