// Importing 100,000 contacts from CSV and from XLSX beside reading the same file as a
// campaign list (read, planned with a {name} text, fields kept), each in a process of its
// own so that its peak memory is its own; and searching the 100,000 as a person types.
// The goals, printed met or not: an import within 2x the list's time and under 128 MB, and
// at most 20 ms a keystroke.
//
//   bench_contacts [--contacts N] [--runs N]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <smsdesk/CampaignFields.h>
#include <smsdesk/CampaignPlan.h>
#include <smsdesk/ContactSearch.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/ReportExport.h>
#include <smsdesk/SendJournal.h>

namespace {

namespace fs = std::filesystem;
using namespace smsdesk::sending;
using Clock = std::chrono::steady_clock;

constexpr double kMostImportRatio = 2.0;
constexpr double kMostPeakMegabytes = 128;
constexpr double kMostKeystrokeMs = 20;

const char* const kFirstNames[] = {"علی", "مریم", "رضا", "زهرا", "محمد", "فاطمه", "حسین", "نیک‌نام", "Sara", "John"};
const char* const kLastNames[] = {"رضایی", "احمدی", "کاظمی", "مصطفوی", "Smith", "حسینی", "یزدانی", "کریمی"};
const char* const kCities[] = {"تهران", "شیراز", "تبریز", "مشهد", "اصفهان", "Karaj"};

Sheet People(std::size_t count) {
  Sheet sheet;
  sheet.header = {"mobile", "name", "city", "customer since"};
  for (std::size_t at = 0; at < count; ++at) {
    const std::string digits = std::to_string(at);
    sheet.rows.push_back({"0912" + std::string(7 - digits.size(), '0') + digits,
                          std::string(kFirstNames[at % 10]) + " " + kLastNames[(at / 10) % 8], kCities[at % 6],
                          std::to_string(1390 + at % 13)});
  }
  return sheet;
}

struct Measured {
  double seconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

// Runs this program again to measure one thing, in a process of its own (spawned, so that it
// starts with none of this one's memory): it times the work after its setup (opening the
// journal, as campaign new and contacts import both do first) and prints the seconds and its
// own peak resident memory (VmHWM: the exec'd program's alone, where a spawned child's
// rusage would count this one's peak).
Measured InChild(const std::string& mode, const fs::path& file, const fs::path& folder) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> words{self, "--measure", mode, file.string(), folder.string()};
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned != 0) {
    ::close(pipe[0]);
    return {};
  }
  std::string output;
  char buffer[64];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  double seconds = 0;
  double peakKilobytes = 0;
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                  std::sscanf(output.c_str(), "%lf %lf", &seconds, &peakKilobytes) == 2;
  return {seconds, peakKilobytes / 1024.0, ok};
}

// The best of runs, as the steadiest figure of a loaded machine; the largest peak.
Measured Best(int runs, const std::string& mode, const fs::path& file, const fs::path& folder) {
  Measured best{1e9, 0, true};
  for (int run = 0; run < runs; ++run) {
    const Measured one = InChild(mode, file, folder);
    best.seconds = std::min(best.seconds, one.seconds);
    best.peakMegabytes = std::max(best.peakMegabytes, one.peakMegabytes);
    best.ok = best.ok && one.ok;
  }
  return best;
}

SendJournal FreshJournal(const fs::path& folder) {
  fs::remove_all(folder);
  return SendJournal::Open(folder);
}

void ReadAsCampaignList(const fs::path& file, ListFormat format) {
  const RecipientTable table = ReadListFile(file, format);
  PlanOptions options;
  options.text = "سلام {name} از {city}";
  const CampaignPlan plan = MakePlan(table, file.string(), options);
  const CampaignFields fields = FieldsOfPlan(table, std::nullopt, file.string(), plan);
  if (plan.recipients == 0 || fields.cellsByNumber.empty()) throw std::runtime_error("nothing planned");
}

void Import(const fs::path& file, ListFormat format, SendJournal& journal) {
  ImportOptions options;
  options.groups = {"customers"};
  options.source = file.string();
  const ImportResult result = ContactsDesk(journal).Import(ReadListFile(file, format), file.string(), options);
  if (result.imported == 0) throw std::runtime_error("nothing imported");
}

bool CompareImport(const char* format, const Measured& list, const Measured& import) {
  const double ratio = import.seconds / list.seconds;
  const bool met = list.ok && import.ok && ratio <= kMostImportRatio && import.peakMegabytes < kMostPeakMegabytes;
  std::printf("%-5s read as a campaign list %7.3f s (peak %5.1f MB); imported %7.3f s (peak %5.1f MB): "
              "%.2fx, goal <= %.1fx and < %.0f MB: %s\n",
              format, list.seconds, list.peakMegabytes, import.seconds, import.peakMegabytes, ratio,
              kMostImportRatio, kMostPeakMegabytes, met ? "met" : "NOT met");
  return met;
}

// Each keystroke of the queries as typed, one search of all contacts each.
bool SearchAsTyped(const fs::path& folder) {
  SendJournal journal = SendJournal::Open(folder);
  const std::vector<Contact> contacts = ContactsDesk(journal).Contacts();
  const auto indexStart = Clock::now();
  const ContactSearch search(contacts);
  const double indexMs = std::chrono::duration<double, std::milli>(Clock::now() - indexStart).count();
  std::vector<double> keystrokes;
  std::size_t lastFound = 0;
  for (const std::string query : {"رضاي", "كاظمي", "نیکنام احمدی", "۰۹۱۲۰۰۵", "+98912000", "karaj 1399"}) {
    std::string typed;
    for (std::size_t at = 0; at < query.size();) {
      std::size_t length = 1;
      while (at + length < query.size() && (static_cast<unsigned char>(query[at + length]) & 0xC0) == 0x80) ++length;
      typed += query.substr(at, length);
      at += length;
      const auto start = Clock::now();
      lastFound = search.Matching(typed).size();
      keystrokes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::sort(keystrokes.begin(), keystrokes.end());
  const double worst = keystrokes.back();
  const bool met = worst <= kMostKeystrokeMs;
  std::printf("search over %zu contacts (index built in %.1f ms): %zu keystrokes, median %.2f ms, worst %.2f ms "
              "(last query found %zu), goal <= %.0f ms: %s\n",
              contacts.size(), indexMs, keystrokes.size(), keystrokes[keystrokes.size() / 2], worst, lastFound,
              kMostKeystrokeMs, met ? "met" : "NOT met");
  return met;
}

}  // namespace

// --measure list|import FILE FOLDER: one measurement, in the process InChild spawned.
int Measure(const std::string& mode, const fs::path& file, const fs::path& folder) {
  const ListFormat format = file.extension() == ".xlsx" ? ListFormat::Xlsx : ListFormat::Csv;
  SendJournal journal = FreshJournal(folder);
  const auto start = Clock::now();
  if (mode == "list") {
    ReadAsCampaignList(file, format);
  } else {
    Import(file, format, journal);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::ifstream status("/proc/self/status");
  double peakKilobytes = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) peakKilobytes = std::stod(line.substr(6));
  }
  std::printf("%.6f %.0f\n", seconds, peakKilobytes);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) {
    try {
      return Measure(argv[2], argv[3], argv[4]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "bench_contacts: %s\n", error.what());
      return 1;
    }
  }
  std::size_t count = 100000;
  int runs = 3;
  for (int at = 1; at + 1 < argc; at += 2) {
    if (std::strcmp(argv[at], "--contacts") == 0) count = std::stoul(argv[at + 1]);
    if (std::strcmp(argv[at], "--runs") == 0) runs = std::stoi(argv[at + 1]);
  }
  const fs::path root = fs::temp_directory_path() / ("smsdesk-bench-contacts-" + std::to_string(::getpid()));
  fs::create_directories(root);
  {
    const Sheet people = People(count);
    WriteCsvFile(root / "people.csv", people);
    WriteXlsxFile(root / "people.xlsx", people);
  }
  std::printf("%zu contacts: people.csv %.1f MB, people.xlsx %.1f MB; best of %d runs each\n", count,
              fs::file_size(root / "people.csv") / 1e6, fs::file_size(root / "people.xlsx") / 1e6, runs);

  bool met = true;
  for (const char* name : {"csv", "xlsx"}) {
    const fs::path file = root / (std::string("people.") + name);
    const Measured list = Best(runs, "list", file, root / "state");
    const Measured import = Best(runs, "import", file, root / "state");
    met = CompareImport(name, list, import) && met;
  }
  met = SearchAsTyped(root / "state") && met;
  fs::remove_all(root);
  return met ? 0 : 1;
}
