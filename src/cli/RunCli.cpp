#include "RunCli.h"

#include <exception>

#include "CliArguments.h"
#include "CliHelp.h"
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

}  // namespace

int RunCli(std::span<const std::string> args, const CliStreams& streams,
           const smsdesk::Environment& environment, const PasswordPrompt& prompt) {
  try {
    const CliArguments arguments = ParseCliArguments(args);
    if (arguments.help) {
      streams.out << CliHelp(arguments.command, environment);
      return kAccepted;
    }
    if (arguments.version) {
      streams.out << "smsdesk-cli " << smsdesk::ProgramVersion() << '\n';
      return kAccepted;
    }
    const smsdesk::RunSettings settings = smsdesk::ResolveSettings(arguments.settings, environment);
    for (const std::string& warning : settings.warnings) {
      streams.err << kProgram << warning << '\n';
    }

    const sms::Client service{settings.service, smsdesk::ExchangeTraceFor(settings)};
    const CommandRun run{
        arguments,
        [&] { return ReadCredentials(arguments, settings, environment, prompt, streams.in); },
        service,
        streams.in,
        streams.out,
        streams.err,
        UseColour(arguments.colour, streams, environment),
        settings.serviceTimeScale,
    };
    return RunCommand(run);
  } catch (const UsageError& error) {
    streams.err << kProgram << error.what() << '\n';
    return kUsage;
  } catch (const smsdesk::SettingsError& error) {
    streams.err << kProgram << error.what() << '\n';
    return kUsage;
  } catch (const sms::ServiceArgumentError& error) {
    streams.err << kProgram << error.what() << '\n';
    return kUsage;
  }
}

}  // namespace cli
