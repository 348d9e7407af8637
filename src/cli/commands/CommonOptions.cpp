/*
 * Declares the options every run of the program accepts, whatever command it is given: two fixed
 * groups of help, one written out here and one built from the table of settings. Parsing writes
 * the first group straight into bound, while a setting goes through its own store function into
 * bound.settings. The callbacks hold references, so bound and the settings table must outlive the
 * parse.
 */
#include "CommandDeclaration.h"
#include "SettingsOptions.h"

namespace cli {

void DeclareCommonOptions(CLI::App& program, CliArguments& bound) {
  const auto common = [&](CLI::Option* option) { option->group(kCommonGroup); };
  common(program.add_option("--user", bound.user,
                            "the account's user name (also SMSDESK_USER, or user = NAME in\n"
                            "the settings file)")
             ->type_name("NAME"));
  common(program.add_option("--password-file", bound.passwordFile,
                            "read the password from the first line of FILE (- reads standard\n"
                            "input); otherwise SMSDESK_PASSWORD, otherwise it is asked for on\n"
                            "the terminal. There is no --password: the command line is\n"
                            "visible to others.")
             ->type_name("FILE|-"));
  common(program.add_flag("--json", bound.json, "one JSON document on standard output"));
  common(ChoiceOption(program, "--color", bound.colour,
                      {{"auto", kColourAuto}, {"always", kColourAlways}, {"never", kColourNever}},
                      "colour in text output: auto (the default) only on a terminal and\n"
                      "without NO_COLOR, always, or never"));
  // A plain flag, so parsing only records it and CLI11 does not leave through its help exception;
  // the caller has to look at bound.help.
  common(program.add_flag("--help,-h", bound.help, "this help; COMMAND --help for one command"));
  common(program.add_flag("--version", bound.version, "print the version and exit"));

  for (const smsdesk::SettingsOptionDeclaration& setting : smsdesk::SettingsOptionDeclarations()) {
    // A setting without a value name becomes a flag and stores an empty text; the others hand over
    // the text given. The inner flag callback copies store, because this local is gone when the
    // options are parsed.
    const auto store = [&bound, &setting](const std::string& value) {
      setting.store(bound.settings, value);
    };
    CLI::Option* option =
        setting.valueName.empty()
            ? program.add_flag_callback(setting.name, [store] { store({}); }, setting.help)
            : program.add_option_function<std::string>(setting.name, store, setting.help)
                  ->type_name(setting.valueName);
    option->group(kSettingsGroup);
  }
}

}  // namespace cli
