#include "RunCli.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "ArgumentText.h"
#include "CliArguments.h"
#include "CliHelp.h"
#include "CommandLine.h"
#include "CommandOutput.h"
#include "Commands.h"
#include "Credentials.h"
#include "ProgramVersion.h"
#include "StandardErrorTrace.h"

namespace cli {

namespace {

constexpr const char* kProgram = "smsdesk-cli: ";

bool UseColour(std::int32_t colour, const CliStreams& streams,
               const smsdesk::Environment& environment) {
  if (colour != kColourAuto) return colour == kColourAlways;
  // NO_COLOR (no-color.org) present, even empty, and a dumb terminal turn it off even on a
  // terminal.
  return streams.outIsTerminal && !environment("NO_COLOR").has_value() &&
         environment("TERM").value_or("dumb") != "dumb";
}

// The command and action the arguments name ("campaign run"), or "" for none: a usage error
// may come before they are parsed.
std::string CommandWords(std::span<const std::string> args) {
  const CommandDeclaration* command = nullptr;
  for (const std::string& argument : args) {
    if (argument == "--") break;
    if (argument.starts_with("-")) continue;
    if (!command) {
      command = FindCommand(argument);
    } else if (const CommandDeclaration* action = FindAction(*command, argument)) {
      return FullName(*command, action);
    } else {
      break;
    }
  }
  return command ? command->name : "";
}

bool JsonAsked(std::span<const std::string> args) {
  for (const std::string& argument : args) {
    if (argument == "--") return false;
    if (argument == "--json") return true;
  }
  return false;
}

// One line on standard error, and with --json an error document on standard output too.
int UsageFailure(std::span<const std::string> args, const CliStreams& streams, const std::string& message) {
  streams.err << kProgram << Escaped(message) << '\n';
  if (JsonAsked(args)) {
    const std::string command = CommandWords(args);
    const nlohmann::json document{{"command", command.empty() ? nlohmann::json(nullptr) : nlohmann::json(command)},
                                  {"accepted", false},
                                  {"error", {{"kind", "usage"}, {"detail", message}, {"maybeSent", false}}}};
    streams.out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  return kUsage;
}

int RunAndPrint(std::span<const std::string> args, const CliStreams& streams,
                const smsdesk::Environment& environment, const PasswordPrompt& prompt,
                std::string& lostOutputNote) {
  try {
    const CliArguments arguments = ParseCliArguments(args);
    if (arguments.help) {
      streams.out << CliHelp(arguments.command, arguments.action, environment);
      return kAccepted;
    }
    if (arguments.version) {
      streams.out << "smsdesk-cli " << smsdesk::ProgramVersion() << '\n';
      return kAccepted;
    }
    const smsdesk::RunSettings settings = smsdesk::ResolveSettings(arguments.settings, environment);
    for (const std::string& warning : settings.warnings) {
      streams.err << kProgram << Escaped(warning) << '\n';
    }

    const sms::Client service{settings.service, smsdesk::ExchangeTraceFor(settings)};
    // A warning about where the password came from is said once it is read.
    const auto Told = [&](Credentials account) {
      if (!account.warning.empty()) streams.err << kProgram << Escaped(account.warning) << '\n';
      return account;
    };
    const CommandRun run{
        arguments,
        settings,
        [&] { return Told(ReadCredentials(arguments, settings, environment, prompt, streams.in)); },
        [&] { return Told(ReadCredentials(arguments, settings, environment, prompt, streams.in, false)); },
        service,
        streams.in,
        streams.out,
        streams.err,
        UseColour(arguments.colour, streams, environment),
        lostOutputNote,
        settings.serviceTimeScale,
        streams.errIsTerminal,
        arguments.maxParts > 0 ? arguments.maxParts : settings.maxParts,
        [&] { return ReadUserName(arguments, settings, environment); },
        streams.ask,
    };
    return RunCommand(run);
  } catch (const UsageError& error) {
    return UsageFailure(args, streams, error.what());
  } catch (const smsdesk::sending::JournalError& error) {
    streams.err << kProgram << Escaped(JournalFailureLine(error)) << '\n';
    return kJournalFailed;
  } catch (const smsdesk::SettingsError& error) {
    return UsageFailure(args, streams, error.what());
  } catch (const sms::ServiceArgumentError& error) {
    return UsageFailure(args, streams, error.what());
  }
}

}  // namespace

int RunCli(std::span<const std::string> args, const CliStreams& streams,
           const smsdesk::Environment& environment, const PasswordPrompt& prompt) {
  std::string lostOutputNote;
  const int status = RunAndPrint(args, streams, environment, prompt, lostOutputNote);
  streams.out.flush();
  if (streams.out) return status;
  const std::string reason = streams.outFailureReason ? streams.outFailureReason() : "";
  streams.err << kProgram << "cannot write standard output"
              << (reason.empty() ? "" : ": " + reason)
              << (lostOutputNote.empty() ? "" : "; " + lostOutputNote) << '\n';
  // A usage error or a failed exchange says more about what happened than the lost output.
  return status == kAccepted || status == kServiceCode ? kOutputLost : status;
}

}  // namespace cli
