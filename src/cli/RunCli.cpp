#include "RunCli.h"

#include <exception>

#include "ArgumentText.h"
#include "CliArguments.h"
#include "CliHelp.h"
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
    const CommandRun run{
        arguments,
        settings,
        [&] { return ReadCredentials(arguments, settings, environment, prompt, streams.in); },
        service,
        streams.in,
        streams.out,
        streams.err,
        UseColour(arguments.colour, streams, environment),
        lostOutputNote,
        settings.serviceTimeScale,
        streams.errIsTerminal,
        arguments.maxParts > 0 ? arguments.maxParts : settings.maxParts,
    };
    return RunCommand(run);
  } catch (const UsageError& error) {
    streams.err << kProgram << Escaped(error.what()) << '\n';
    return kUsage;
  } catch (const smsdesk::sending::JournalError& error) {
    streams.err << kProgram << Escaped(JournalFailureLine(error)) << '\n';
    return kJournalFailed;
  } catch (const smsdesk::SettingsError& error) {
    streams.err << kProgram << Escaped(error.what()) << '\n';
    return kUsage;
  } catch (const sms::ServiceArgumentError& error) {
    streams.err << kProgram << Escaped(error.what()) << '\n';
    return kUsage;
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
