// Which source gives each setting, in which order, and what stops the program.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BuildValues.h"
#include "RunSettings.h"
#include "SettingsTestFolder.h"

namespace {

using smsdesk::ResolveSettings;
using smsdesk::RunSettings;
using smsdesk::SettingsError;
using smsdesk::SettingsOptions;

// Resolves settings against an environment built by the test, so neither the real variables nor
// the real home of whoever runs the tests can change a result. A test puts files under folder_,
// fills in options and variables, and compares what Resolve returns or throws.
class SettingsResolution : public SettingsTestFolder {
 protected:
  // The default settings file of the environment that Resolve uses.
  std::filesystem::path DefaultFile() const { return folder_ / "home/.config/smsdesk/smsdesk.conf"; }

  RunSettings Resolve(const SettingsOptions& options = {},
                      std::map<std::string, std::string> variables = {}) {
    // emplace adds HOME only where the test gave none, so a test can pass its own. A case with no
    // HOME at all has to call ResolveSettings directly.
    variables.emplace("HOME", (folder_ / "home").string());
    return ResolveSettings(options, EnvironmentOf(std::move(variables)));
  }
};

TEST_F(SettingsResolution, WithoutAnySourceTheBuildValuesHold) {
  // The folder is fresh, so no settings file exists here. A missing default file is silent, hence
  // the empty warnings below; one that exists but can't be read gives a warning instead.
  const RunSettings settings = Resolve();
  EXPECT_EQ(settings.service.endpointUrl, build_values::kServiceUrl);
  EXPECT_EQ(settings.service.serviceNamespace, build_values::kServiceNamespace);
  EXPECT_EQ(settings.service.arraysNamespace, build_values::kArraysNamespace);
  // The timeouts are compared with the built-in settings rather than with numbers, so changing a
  // default doesn't break this test.
  EXPECT_EQ(settings.service.connectTimeout, sms::BuiltInServiceSettings().connectTimeout);
  EXPECT_EQ(settings.service.replyTimeout, sms::BuiltInServiceSettings().replyTimeout);
  EXPECT_EQ(settings.service.trustedCaFile, "");
  EXPECT_FALSE(settings.trace);
  EXPECT_EQ(settings.user, "");
  EXPECT_EQ(settings.sender, "");
  EXPECT_EQ(settings.serviceTimeScale, 1);
  EXPECT_TRUE(settings.warnings.empty());
}

struct SourceCase {
  const char* name;
  bool inFile, inVariable, inOption;
  const char* winner;  // "file", "variable", "option"
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const SourceCase& row, std::ostream* out) { *out << row.name; }

class EndpointSources : public SettingsResolution,
                        public ::testing::WithParamInterface<SourceCase> {};

TEST_P(EndpointSources, TheFirstSourceThatGivesAValueWins) {
  const SourceCase& row = GetParam();
  SettingsOptions options;
  std::map<std::string, std::string> variables;
  if (row.inFile) {
    // An ofstream creates no folders and fails without throwing. Without this step the file would
    // be missing and the build value would win instead.
    std::filesystem::create_directories(DefaultFile().parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Resolve reads it.
    std::ofstream(DefaultFile()) << "endpoint = http://file.example/SendService.svc\n";
  }
  if (row.inVariable) variables["SMSDESK_ENDPOINT"] = "http://variable.example/SendService.svc";
  if (row.inOption) options.endpoint = "http://option.example/SendService.svc";

  EXPECT_EQ(Resolve(options, variables).service.endpointUrl,
            "http://" + std::string(row.winner) + ".example/SendService.svc");
}

// The lambda makes the row's name the end of the test's name, so names must be unique and hold
// only letters and digits. GoogleTest joins it with a "/", which FolderName replaces when the
// test's folder is made.
INSTANTIATE_TEST_SUITE_P(
    Order, EndpointSources,
    ::testing::Values(SourceCase{"FileOverBuild", true, false, false, "file"},
                      SourceCase{"VariableOverFile", true, true, false, "variable"},
                      SourceCase{"OptionOverVariable", true, true, true, "option"},
                      SourceCase{"OptionOverFile", true, false, true, "option"},
                      SourceCase{"VariableAlone", false, true, false, "variable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsResolution, CaFileComesFromOptionVariableOrFileInThatOrder) {
  // All three files have to exist, because naming a missing CA file stops the resolution, as the
  // CaFileMissing row shows. Their text is no certificate: resolving the settings doesn't look for
  // one.
  const auto fileCa = Write("home/.config/smsdesk/file-ca.pem", "file");
  const auto variableCa = Write("variable-ca.pem", "variable");
  const auto optionCa = Write("option-ca.pem", "option");
  Write("home/.config/smsdesk/smsdesk.conf", "ca-file = file-ca.pem\n");

  EXPECT_EQ(Resolve().service.trustedCaFile, fileCa.string()) << "relative to the file's folder";
  // The settings file stays in place for the next two checks, so each stronger source is tested
  // against the weaker ones rather than alone.
  const std::map<std::string, std::string> variable{{"SMSDESK_CA_FILE", variableCa.string()}};
  EXPECT_EQ(Resolve({}, variable).service.trustedCaFile, variableCa.string());
  SettingsOptions options;
  options.caFile = optionCa.string();
  EXPECT_EQ(Resolve(options, variable).service.trustedCaFile, optionCa.string());
}

// The option can only add tracing. With the option set, SMSDESK_TRACE=0 doesn't turn it off again,
// unlike the endpoint, where the stronger source replaces the weaker one.
TEST_F(SettingsResolution, TraceIsOnFromTheOptionOrTheVariable) {
  SettingsOptions traced;
  traced.trace = true;
  EXPECT_FALSE(Resolve().trace);
  EXPECT_TRUE(Resolve({}, {{"SMSDESK_TRACE", "1"}}).trace);
  EXPECT_FALSE(Resolve({}, {{"SMSDESK_TRACE", "0"}}).trace);
  EXPECT_TRUE(Resolve(traced, {{"SMSDESK_TRACE", "0"}}).trace);
}

TEST_F(SettingsResolution, ServiceTimeScaleFromTheVariableOverTheFile) {
  Write("home/.config/smsdesk/smsdesk.conf", "service-time-scale = 60\n");
  EXPECT_EQ(Resolve().serviceTimeScale, 60);
  // The scale may be a fraction, unlike the timeouts, where 1.5 is refused. Both 60 and 0.5 are
  // exact in binary, so comparing with EXPECT_EQ is sound.
  EXPECT_EQ(Resolve({}, {{"SMSDESK_SERVICE_TIME_SCALE", "0.5"}}).serviceTimeScale, 0.5);
}

TEST_F(SettingsResolution, KeepAliveIsOffUnlessTheFileOrTheOptionTurnsItOn) {
  SettingsOptions keepAlive;
  keepAlive.keepAlive = true;
  EXPECT_FALSE(Resolve().service.keepAlive);
  EXPECT_TRUE(Resolve(keepAlive).service.keepAlive);
  // Each Write replaces the whole file and each Resolve reads it anew, so the order of these steps
  // matters: an expectation belongs to the Write just above it.
  Write("home/.config/smsdesk/smsdesk.conf", "keep-alive = on\n");
  EXPECT_TRUE(Resolve().service.keepAlive);
  Write("home/.config/smsdesk/smsdesk.conf", "keep-alive = off\n");
  EXPECT_FALSE(Resolve().service.keepAlive);
  EXPECT_TRUE(Resolve(keepAlive).service.keepAlive);
  Write("home/.config/smsdesk/smsdesk.conf", "keep-alive = sometimes\n");
  // A word that is no switch stops the program rather than counting as off, so a typing mistake
  // can't quietly change how connections are used.
  EXPECT_THROW(Resolve(), SettingsError);
}

// The values differ from one another, so a key stored in the wrong field shows up. The endpoint
// carries a port and a query to show that both survive, and the relative ca-file comes back as a
// full path.
TEST_F(SettingsResolution, EveryKeyOfTheSettingsFileReachesTheSettings) {
  const auto ca = Write("home/.config/smsdesk/ca.pem", "ca");
  Write("home/.config/smsdesk/smsdesk.conf",
        "# the account of the command line\n"
        "user = demo\n"
        "sender = 30001234\n"
        "endpoint = https://sms.example.net:8443/SendService.svc?x=1\n"
        "service-namespace = urn:example:service\n"
        "arrays-namespace = urn:example:arrays\n"
        "connect-timeout-ms = 2500\n"
        "reply-timeout-ms = 45000\n"
        "ca-file = ca.pem\n"
        "service-time-scale = 600\n");
  const RunSettings settings = Resolve();
  EXPECT_EQ(settings.user, "demo");
  EXPECT_EQ(settings.sender, "30001234");
  EXPECT_EQ(settings.serviceTimeScale, 600);
  EXPECT_EQ(settings.service.endpointUrl, "https://sms.example.net:8443/SendService.svc?x=1");
  EXPECT_EQ(settings.service.serviceNamespace, "urn:example:service");
  EXPECT_EQ(settings.service.arraysNamespace, "urn:example:arrays");
  EXPECT_EQ(settings.service.connectTimeout, std::chrono::milliseconds(2500));
  EXPECT_EQ(settings.service.replyTimeout, std::chrono::milliseconds(45000));
  EXPECT_EQ(settings.service.trustedCaFile, ca.string());
  // No warning means that each key above was recognised and that the line starting with "#" was
  // skipped.
  EXPECT_TRUE(settings.warnings.empty());
}

TEST_F(SettingsResolution, XdgConfigHomeMovesTheSettingsFile) {
  // Both places hold a file with its own host, so the resolved endpoint tells which one was read.
  // With only one file, a wrong lookup could pass for a missing file.
  Write("xdg/smsdesk/smsdesk.conf", "endpoint = http://xdg.example/\n");
  Write("home/.config/smsdesk/smsdesk.conf", "endpoint = http://home.example/\n");
  EXPECT_EQ(Resolve({}, {{"XDG_CONFIG_HOME", (folder_ / "xdg").string()}}).service.endpointUrl,
            "http://xdg.example/");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
  EXPECT_EQ(Resolve({}, {{"XDG_CONFIG_HOME", "xdg"}}).service.endpointUrl,
            "http://home.example/");
}

TEST_F(SettingsResolution, WithoutAnAbsoluteHomeNoSettingsFileIsRead) {
  // A relative home would find this file in the working folder.
  Write(".config/smsdesk/smsdesk.conf", "endpoint = http://working-folder.example/\n");
  // The working folder belongs to the whole process, so it is remembered here and put back at the
  // end of the test.
  const auto workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  // HOME is absent, empty, then relative; the last row adds a relative XDG_CONFIG_HOME that would
  // lead straight to the file written above. These go to ResolveSettings directly, since Resolve
  // would supply an absolute HOME.
  for (const std::map<std::string, std::string>& variables :
       std::vector<std::map<std::string, std::string>>{{}, {{"HOME", ""}}, {{"HOME", "."}},
                                                       {{"HOME", "."}, {"XDG_CONFIG_HOME", ".config"}}}) {
    const RunSettings settings = ResolveSettings({}, EnvironmentOf(variables));
    EXPECT_EQ(settings.service.endpointUrl, build_values::kServiceUrl);
    // Comparing the whole list proves that the missing home is reported exactly once and that
    // nothing else is.
    EXPECT_EQ(settings.warnings, std::vector<std::string>{smsdesk::kNoSettingsFileWithoutHome});
  }
  // --config still reads its file, and an absolute XDG_CONFIG_HOME still counts.
  SettingsOptions options;
  // A relative path is fine here because the user named the file outright; it is found from the
  // working folder, which is still folder_.
  options.configFile = ".config/smsdesk/smsdesk.conf";
  const RunSettings named = ResolveSettings(options, EnvironmentOf({}));
  EXPECT_EQ(named.service.endpointUrl, "http://working-folder.example/");
  EXPECT_TRUE(named.warnings.empty());
  EXPECT_EQ(ResolveSettings({}, EnvironmentOf({{"XDG_CONFIG_HOME", (folder_ / ".config").string()}}))
                .service.endpointUrl,
            "http://working-folder.example/");
  // This must come before TearDown removes folder_. Otherwise later tests in this process would
  // run in a deleted folder, where current_path() throws.
  std::filesystem::current_path(workingFolder);
}

TEST_F(SettingsResolution, ConfigOptionReadsAnotherFileInstead) {
  // The user key appears only in the default file. If the two files were merged, the user would be
  // "a" although the endpoint came from the other file.
  Write("home/.config/smsdesk/smsdesk.conf", "endpoint = http://home.example/\nuser = a\n");
  SettingsOptions options;
  options.configFile = Write("other.conf", "endpoint = http://other.example/\n");
  const RunSettings settings = Resolve(options);
  EXPECT_EQ(settings.service.endpointUrl, "http://other.example/");
  EXPECT_EQ(settings.user, "") << "the default file is not read at all";
}

TEST_F(SettingsResolution, UnknownKeyIsReportedOnceAndTheRestApplies) {
  Write("home/.config/smsdesk/smsdesk.conf",
        "colour = red\nendpoint = http://file.example/\ncolour = blue\n");
  const RunSettings settings = Resolve();
  EXPECT_EQ(settings.service.endpointUrl, "http://file.example/");
  // ASSERT rather than EXPECT, because the next lines index the first warning, which would be out
  // of range in an empty list.
  ASSERT_EQ(settings.warnings.size(), 1u);
  EXPECT_NE(settings.warnings[0].find("unknown key \"colour\""), std::string::npos);
  EXPECT_NE(settings.warnings[0].find("line 1"), std::string::npos);
}

// The scheme is also stored in lower case, so later code can compare it directly. The rest of the
// URL keeps its letters, as in SendService.svc, since a path can be case-sensitive.
TEST_F(SettingsResolution, SchemeIsReadInAnyLetterCase) {
  SettingsOptions options;
  options.endpoint = "HTTPS://sms.example.net/SendService.svc";
  EXPECT_EQ(Resolve(options).service.endpointUrl, "https://sms.example.net/SendService.svc");
}

// One refused setting: where it comes from, and the pieces its message must hold. An empty
// optional leaves that option unset, so a row fills in only the source it tests.
struct BadValueCase {
  const char* name;
  const char* fileText;  // of the default settings file; nullptr: none
  std::map<std::string, std::string> variables;
  std::optional<std::string> endpointOption;
  std::optional<std::string> caFileOption;
  std::optional<std::string> configOption;  // relative to the test's folder
  std::vector<std::string> expected;        // pieces of the one line
};

void PrintTo(const BadValueCase& row, std::ostream* out) { *out << row.name; }

class BadValues : public SettingsResolution, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValues, StopWithOneLineNamingTheSourceAndTheValue) {
  const BadValueCase& row = GetParam();
  if (row.fileText) Write("home/.config/smsdesk/smsdesk.conf", row.fileText);
  SettingsOptions options;
  options.endpoint = row.endpointOption;
  options.caFile = row.caFileOption;
  if (row.configOption) options.configFile = folder_ / *row.configOption;
  // A plain try block instead of EXPECT_THROW keeps the message for the checks below. FAIL()
  // records a failure and returns, without throwing, so it can't land in the catch; another type
  // of exception fails the test too.
  try {
    Resolve(options, row.variables);
    FAIL() << "accepted";
  } catch (const SettingsError& error) {
    const std::string line = error.what();
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    for (const std::string& piece : row.expected) {
      EXPECT_NE(line.find(piece), std::string::npos) << "\"" << piece << "\" not in: " << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, BadValues,
    ::testing::Values(
        BadValueCase{"FtpEndpointOption", nullptr, {}, "ftp://host/x", {}, {},
                     {"--endpoint", "http:// or https://", "ftp://host/x"}},
        BadValueCase{"EndpointVariableWithoutScheme", nullptr,
                     {{"SMSDESK_ENDPOINT", "127.0.0.1:8731/SendService.svc"}}, {}, {}, {},
                     {"SMSDESK_ENDPOINT", "127.0.0.1:8731/SendService.svc"}},
        BadValueCase{"EndpointInFileWithoutHost", "\nendpoint = http:///SendService.svc\n", {},
                     {}, {}, {}, {"smsdesk.conf line 2", "endpoint", "names no host"}},
        BadValueCase{"ZeroTimeout", "connect-timeout-ms = 0\n", {}, {}, {}, {},
                     {"connect-timeout-ms", "\"0\""}},
        BadValueCase{"NegativeTimeout", "reply-timeout-ms = -5\n", {}, {}, {}, {},
                     {"reply-timeout-ms", "\"-5\""}},
        BadValueCase{"WordTimeout", "reply-timeout-ms = ten\n", {}, {}, {}, {}, {"\"ten\""}},
        BadValueCase{"FractionTimeout", "connect-timeout-ms = 1.5\n", {}, {}, {}, {},
                     {"\"1.5\""}},
        BadValueCase{"EmptyTimeout", "connect-timeout-ms =\n", {}, {}, {}, {},
                     {"connect-timeout-ms", "whole number"}},
        BadValueCase{"HugeTimeout", "connect-timeout-ms = 99999999999\n", {}, {}, {}, {},
                     {"\"99999999999\""}},
        BadValueCase{"NamedSettingsFileMissing", nullptr, {}, {}, {}, "missing.conf",
                     {"cannot read the settings file", "missing.conf"}},
        BadValueCase{"NamedSettingsFileIsAFolder", nullptr, {}, {}, {}, "home",
                     {"cannot read the settings file"}},
        BadValueCase{"CaFileMissing", nullptr, {}, {}, "/nonexistent/ca.pem", {},
                     {"--ca-file", "/nonexistent/ca.pem"}},
        BadValueCase{"TraceVariableNotASwitch", nullptr, {{"SMSDESK_TRACE", "maybe"}}, {}, {},
                     {}, {"SMSDESK_TRACE", "\"maybe\""}},
        BadValueCase{"ZeroTimeScale", "service-time-scale = 0\n", {}, {}, {}, {},
                     {"service-time-scale", "\"0\""}},
        BadValueCase{"TimeScaleVariableNotANumber", nullptr,
                     {{"SMSDESK_SERVICE_TIME_SCALE", "fast"}}, {}, {}, {},
                     {"SMSDESK_SERVICE_TIME_SCALE", "\"fast\""}},
        BadValueCase{"LineWithoutEquals", "endpoint http://x/\n", {}, {}, {}, {},
                     {"line 1", "key = value"}},
        BadValueCase{"EmptyNamespace", "service-namespace =\n", {}, {}, {}, {},
                     {"service-namespace", "empty"}},
        BadValueCase{"ZeroToleranceMinutes", "listing-tolerance-minutes = 0\n", {}, {}, {}, {},
                     {"listing-tolerance-minutes", "\"0\""}},
        BadValueCase{"NegativeInboxSyncMinutes", "inbox-sync-minutes = -1\n", {}, {}, {}, {},
                     {"inbox-sync-minutes", "from 0 to 1440", "\"-1\""}},
        BadValueCase{"InboxSyncPastADay", "inbox-sync-minutes = 1441\n", {}, {}, {}, {},
                     {"inbox-sync-minutes", "\"1441\""}},
        BadValueCase{"EmptyStateDir", "state-dir =\n", {}, {}, {}, {}, {"state-dir", "empty"}},
        BadValueCase{"WordRecheck", "listing-recheck-ms = soon\n", {}, {}, {}, {},
                     {"listing-recheck-ms", "\"soon\""}},
        BadValueCase{"BadFileValueEvenWhenAnOptionOverridesIt", "endpoint = mailto:x\n", {},
                     "http://option.example/", {}, {}, {"mailto:x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsResolution, StateFolderComesFromOptionVariableFileOrXdgInThatOrder) {
  const auto home = folder_ / "home";
  // Nothing names a state folder yet, so it falls back to .local/state in the home, with the
  // program's own subfolder added.
  EXPECT_EQ(Resolve().stateFolder, home / ".local/state/smsdesk");
  EXPECT_EQ(Resolve({}, {{"XDG_STATE_HOME", (folder_ / "xdg").string()}}).stateFolder,
            folder_ / "xdg/smsdesk");
  EXPECT_EQ(Resolve({}, {{"XDG_STATE_HOME", "relative"}}).stateFolder, home / ".local/state/smsdesk")
      << "a relative XDG_STATE_HOME is ignored";
  EXPECT_EQ(Resolve().listingRecheck, std::chrono::seconds(3));
  Write("home/.config/smsdesk/smsdesk.conf",
        "state-dir = journal\nlisting-tolerance-minutes = 25\nlisting-recheck-ms = 250\n");
  // XDG_STATE_HOME is set as well, to show that the file beats it. A state-dir is taken as the
  // folder itself, so nothing is appended to "journal", while XDG_STATE_HOME gets "smsdesk" added.
  const RunSettings fromFile = Resolve({}, {{"XDG_STATE_HOME", (folder_ / "xdg").string()}});
  EXPECT_EQ(fromFile.stateFolder, DefaultFile().parent_path() / "journal") << "relative to the file";
  EXPECT_EQ(fromFile.listingTolerance, std::chrono::minutes(25));
  EXPECT_EQ(fromFile.listingRecheck, std::chrono::milliseconds(250));
  // The file with its state-dir is still in place, so this shows the variable winning over the
  // file and not merely over the default.
  EXPECT_EQ(Resolve({}, {{"SMSDESK_STATE_DIR", "/var/tmp/a"}}).stateFolder, "/var/tmp/a");
  SettingsOptions options;
  options.stateDir = "/var/tmp/b";
  EXPECT_EQ(Resolve(options, {{"SMSDESK_STATE_DIR", "/var/tmp/a"}}).stateFolder, "/var/tmp/b");
}

TEST_F(SettingsResolution, InboxSyncIsEveryTwoMinutesUnlessTheFileSaysOtherwiseAndZeroTurnsItOff) {
  EXPECT_EQ(Resolve().inboxSyncEvery, std::chrono::minutes(2));
  // 0 and 1440 are the ends of the accepted range; BadValues refuses their neighbours -1 and 1441.
  // Zero is a valid setting here, whereas a timeout of zero is refused.
  for (const auto& [text, minutes] : {std::pair{"0", 0}, std::pair{"15", 15}, std::pair{"1440", 1440}}) {
    Write("home/.config/smsdesk/smsdesk.conf", std::string("inbox-sync-minutes = ") + text + "\n");
    EXPECT_EQ(Resolve().inboxSyncEvery, std::chrono::minutes(minutes)) << text;
  }
}

TEST_F(SettingsResolution, UnreadableDefaultFileIsAWarningNotAStop) {
  // A folder can't be read as a file even by root, who would get past a file without read
  // permission. So the test behaves the same for whichever user runs it.
  std::filesystem::create_directories(DefaultFile());  // a folder where the file should be
  const RunSettings settings = Resolve();
  EXPECT_EQ(settings.service.endpointUrl, build_values::kServiceUrl);
  // The same text would be a SettingsError had the user named the file with --config. For the
  // default path it is only a warning, and the build values apply.
  ASSERT_EQ(settings.warnings.size(), 1u);
  EXPECT_NE(settings.warnings[0].find("cannot read the settings file"), std::string::npos);
}

}  // namespace
