// The real sandbox process under concurrent load from the real client, for a bounded
// time. It checks that no request fails and that credit is conserved: each account's
// final credit is its initial credit less the cost of every send it accepted.
//
// usage: sandbox_soak --sandbox PATH [--clients N] [--seconds S]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Accounts.h"
#include "uSmsUtils.h"

// POSIX leaves it to the program to declare environ. It is passed to posix_spawn so that the child
// inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string sandbox;
  int clients = 10;
  double seconds = 5;
};

// Walks the arguments in pairs, so an option must be followed by its value. An unknown name throws
// invalid_argument, and std::stoi and std::stod throw on text that is no number; main turns them
// all into exit status 2.
Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--sandbox") {
      options.sandbox = value;
    } else if (name == "--clients") {
      options.clients = std::stoi(value);
    } else if (name == "--seconds") {
      options.seconds = std::stod(value);
    } else {
      throw std::invalid_argument("unknown option " + name);
    }
  }
  if (options.sandbox.empty() || options.clients < 1 || options.seconds <= 0) {
    throw std::invalid_argument("usage: sandbox_soak --sandbox PATH [--clients N] [--seconds S]");
  }
  return options;
}

// The accounts under load. The last one has credit for only a few sends, so that the
// refusal for want of credit is raced by many clients at once.
struct SoakAccount {
  std::string userName;
  std::string password;
  double tariff;
  double credit;
};

// Credits and tariffs are all multiples of a quarter, which a double holds exactly, and Run relies
// on that when it compares credits with !=. A tariff such as 0.1 would bring rounding into the
// sums. For soak-poor, one client's sends cost 1, 2, 3, 1, 2, 3 and so on, so 18 sends use up 36
// of the 40.
const std::vector<SoakAccount> kAccounts = {
    {"soak-a", "pass-a", 1, 1'000'000},
    {"soak-b", "pass-b", 0.5, 1'000'000},
    {"soak-c", "pass-c", 2.25, 1'000'000},
    {"soak-poor", "pass-poor", 1, 40},
};
constexpr char kLine[] = "30001";

std::string AccountsFileText() {
  std::string text;
  for (const SoakAccount& account : kAccounts) {
    // std::to_string writes six decimals, so 2.25 becomes 2.250000 and loses nothing. The daily
    // limit is a thousand times the largest credit, to leave credit as the thing that runs out.
    // The seeded received message gives the inbox calls something to find.
    text += "account " + account.userName + "\n" + sandbox::PasswordHashLine(account.password) + "\n" +
            "credit " + std::to_string(account.credit) + "\ntariff " + std::to_string(account.tariff) +
            "\ndaily-limit 1000000000\nline " + kLine + " private active flash soak line\n" +
            "received 09120000000 " + kLine + " unread hello\n";
  }
  return text;
}

// The sandbox as a child process. Unlike the program tests' SandboxProcess, which keeps all
// output to search it, this reads the heavy request log away on a thread of its own as it
// comes, so that the log never fills the pipe and nothing of it is kept.
class SandboxUnderLoad {
 public:
  // Starts the child with its standard output on a pipe, then the thread that reads the pipe. A
  // constructor that throws gets no destructor call, so a failed start has to close the
  // descriptors here.
  SandboxUnderLoad(const std::string& program, const std::filesystem::path& accounts) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Kept in a named variable because args holds a pointer into it until posix_spawn returns.
    const std::string accountsPath = accounts.string();
    // Port 0 lets the system pick a free port, so runs side by side don't collide; the real port
    // is then known only from the child's output. The casts are there because posix_spawn takes
    // pointers to non-const char.
    std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>("--listen"),
                               const_cast<char*>("127.0.0.1:0"), const_cast<char*>("--accounts"),
                               const_cast<char*>(accountsPath.c_str()), nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ);
    // After the spawn the parent also gives up its own copy of the write end. While that copy
    // stayed open, read would not report the end of the output when the child exits, and joining
    // the reader would hang.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // posix_spawn returns the error number instead of setting errno, so the result itself is
    // tested.
    if (spawned != 0) {
      ::close(pipeFds[0]);
      throw std::runtime_error("cannot start " + program);
    }
    // The thread gets the descriptor by value and closes it when it is done. It starts last, when
    // all members it uses are constructed and no failure path of the spawn is left.
    reader_ = std::thread([this, fd = pipeFds[0]] { ReadOutput(fd); });
  }

  // The order matters: the child's exit closes the write end of the pipe, which ends the read
  // loop, and only then can the join return. The test of pid_ skips a child already stopped, since
  // kill with -1 would signal every process this user may signal.
  ~SandboxUnderLoad() {
    if (pid_ > 0) Stop();
    if (reader_.joinable()) reader_.join();
  }

  // The URL the sandbox prints once it listens.
  std::string WaitForUrl(std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    // Also wakes when the output ends, so a child that dies at startup is reported at once and not
    // after the whole timeout. The output kept so far goes into the message, as it may hold the
    // child's own error.
    if (!changed_.wait_for(lock, timeout, [this] { return url_.has_value() || ended_; }) || !url_) {
      throw std::runtime_error("the sandbox did not say where it listens; its output:\n" + output_);
    }
    return *url_;
  }

  // Stops it as Ctrl+C would; true when it ended cleanly.
  bool Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once reaped, the process id may be given to another process, so it is forgotten here and the
    // destructor doesn't signal it.
    pid_ = -1;
    // A child killed by the signal itself has no exit status and counts as not clean: the sandbox
    // has to catch SIGTERM and return 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::size_t LinesWritten() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  // Runs on reader_ until read returns 0 at the end of the output, or an error. A read can stop in
  // the middle of a line, so the unfinished rest waits in pending until a later read brings its
  // newline.
  void ReadOutput(int fd) {
    constexpr std::string_view kListening = "listening on ";
    std::string pending;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<std::size_t>(got));
      std::lock_guard lock(mutex_);
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string line = pending.substr(0, end);
        // Only the first such line sets the URL, which is everything after the marker up to the
        // end of the line. Later log lines with the same words can't change it.
        if (const std::size_t at = line.find(kListening); !url_ && at != std::string::npos) {
          url_ = line.substr(at + kListening.size());
        }
        // Keeps about the first 4 KB for WaitForUrl's error message. Lines go in whole, so the
        // last one may run past the limit.
        if (output_.size() < 4096) output_ += line + "\n";
        ++lines_;
      }
      changed_.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    // Set under the mutex, so that WaitForUrl can't test its condition just before the change and
    // then miss the notification.
    ended_ = true;
    changed_.notify_all();
  }

  pid_t pid_ = -1;
  std::thread reader_;
  // Guards url_, output_, lines_ and ended_, which the reader thread writes. pid_ is left out,
  // because the reader doesn't touch it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> url_;
  std::string output_;
  std::size_t lines_ = 0;
  bool ended_ = false;
};

// What the clients saw, summed over all of them.
struct Tally {
  // Taken once by each client, when its loop is over. Run reads the fields without it, after
  // joining the clients.
  std::mutex mutex;
  std::map<std::string, double> acceptedCost;  // by user name
  std::map<std::string, std::int64_t> requests;  // by operation
  std::map<std::int32_t, std::int64_t> sendCodes;
  std::vector<std::string> failures;
  std::vector<double> latenciesMs;
};

// One client: the five operations in turn on one account until the deadline.
void RunClient(int number, const sms::ServiceSettings& settings, Clock::time_point deadline, Tally& tally) {
  // Clients are dealt out over the four accounts in turn. With the default ten, soak-poor gets
  // clients 3 and 7; with fewer than four clients it gets none.
  const SoakAccount& account = kAccounts[static_cast<std::size_t>(number) % kAccounts.size()];
  std::vector<std::string> failures;
  // The callback fills the client's own list, which the loop condition tests, so a failed exchange
  // ends this client after the current round.
  const sms::ServiceContext context{settings, [&](const sms::ExchangeFailureReport& report) {
                                      failures.push_back(account.userName + ": " + report.detail);
                                    }};
  std::map<std::string, std::int64_t> requests;
  std::map<std::int32_t, std::int64_t> sendCodes;
  std::vector<double> latencies;
  double acceptedCost = 0;
  std::int32_t lastBatch = 0;
  const auto timed = [&](const char* operation, auto&& call) {
    const auto start = Clock::now();
    call();
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++requests[operation];
  };

  // The deadline is looked at between rounds only, so a round that has begun runs to its end and
  // the total time may go a little past it.
  for (std::int64_t round = 0; Clock::now() < deadline && failures.empty(); ++round) {
    // Cycles through 1, 2 and 3 recipients, so that the cost of a send varies. The numbers come
    // from a block of ten per client: client 2 sends to 09121000020 up to 09121000022, and no two
    // clients share a recipient.
    const std::size_t recipients = 1 + static_cast<std::size_t>(round % 3);
    sms::ArrayOfString to;
    for (std::size_t i = 0; i < recipients; ++i) to.push_back("0912" + std::to_string(1000000 + number * 10 + i));
    std::int32_t batchId = 0;
    std::int32_t code = 0;
    timed("SendBatchSms", [&] {
      code = sms::TSendSmsWS::SendBatchSms(account.userName, account.password, to, kLine,
                                           "soak " + std::to_string(number) + "/" + std::to_string(round), false,
                                           batchId, context);
    });
    ++sendCodes[code];
    if (code == 0) {
      // The cost is worked out here, apart from the sandbox's own bookkeeping, so that the two can
      // be compared at the end. Three recipients at tariff 2.25 add 6.75.
      acceptedCost += static_cast<double>(recipients) * account.tariff;  // one part each
      lastBatch = batchId;
    }
    timed("GetCredit", [&] {
      const double credit = sms::TSendSmsWS::GetCredit(account.userName, account.password, context);
      // Credit below zero would mean that racing sends had spent more than the account held, or
      // that the call was answered with a negative code.
      if (credit < 0) failures.push_back(account.userName + ": credit read as " + std::to_string(credit));
    });
    timed("GetInboxCount",
          [&] { sms::TSendSmsWS::GetInboxCount(account.userName, account.password, false, context); });
    // Stays 0 until a send is accepted, so a client whose sends were all refused skips this call.
    // After a refusal, the last accepted batch is asked for again.
    if (lastBatch != 0) {
      timed("GetBatchDelivery", [&] {
        sms::ArrayOfString numbers;
        sms::ArrayOfInteger states;
        sms::TSendSmsWS::GetBatchDelivery(account.userName, account.password, lastBatch, numbers, states, 1, 10,
                                          context);
      });
    }
    timed("GetMessages", [&] {
      sms::ArrayOfMessageInfoRec messages;
      sms::TSendSmsWS::GetMessages(account.userName, account.password, 1, {kLine}, 1, 10, messages, context);
    });
  }

  // Results are merged once at the end, so clients don't wait for each other's lock during the
  // timed load.
  std::lock_guard lock(tally.mutex);
  tally.acceptedCost[account.userName] += acceptedCost;
  for (const auto& [operation, count] : requests) tally.requests[operation] += count;
  for (const auto& [code, count] : sendCodes) tally.sendCodes[code] += count;
  tally.failures.insert(tally.failures.end(), failures.begin(), failures.end());
  tally.latenciesMs.insert(tally.latenciesMs.end(), latencies.begin(), latencies.end());
}

// Takes its own copy because nth_element reorders the values. The position is rounded down: for
// 100 values and 0.99 it is 98.01, so index 98, the 99th smallest. A fraction of 1.0 gives the
// largest value.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

int Run(const Options& options) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("smsdesk-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  // Declared before the sandbox and so destroyed after it: the child has stopped by the time its
  // directory is removed, also when an exception leaves Run.
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{directory};
  // The stream is a temporary that is flushed and closed at the end of this statement, so the file
  // is complete before the child starts.
  std::ofstream(directory / "accounts.txt") << AccountsFileText();

  SandboxUnderLoad sandbox(options.sandbox, directory / "accounts.txt");
  sms::ServiceSettings settings = sms::BuiltInServiceSettings();
  settings.endpointUrl = sandbox.WaitForUrl(std::chrono::seconds(30));

  std::vector<std::string> problems;
  const sms::ServiceContext checkContext{settings, [&](const sms::ExchangeFailureReport& report) {
                                           problems.push_back("credit check failed: " + report.detail);
                                         }};
  std::map<std::string, double> initial;
  // The starting credit is read from the sandbox and not taken from kAccounts, so both ends of the
  // comparison come through the same call.
  for (const SoakAccount& account : kAccounts) {
    initial[account.userName] = sms::TSendSmsWS::GetCredit(account.userName, account.password, checkContext);
  }

  Tally tally;
  const auto started = Clock::now();
  // Seconds held in a double don't convert to the clock's integer ticks on their own, hence the
  // cast.
  const auto deadline = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  std::vector<std::thread> clients;
  for (int i = 0; i < options.clients; ++i) {
    // The index is captured by value, because the loop variable changes while the threads start.
    clients.emplace_back([&, i] { RunClient(i, settings, deadline, tally); });
  }
  for (std::thread& client : clients) client.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

  for (const std::string& failure : tally.failures) problems.push_back("request failed: " + failure);
  for (const auto& [code, count] : tally.sendCodes) {
    if (code != 0 && code != 8) problems.push_back("unexpected send code " + std::to_string(code));
  }
  // All clients have been joined, so no send is under way and the credit read here is final.
  for (const SoakAccount& account : kAccounts) {
    const double final = sms::TSendSmsWS::GetCredit(account.userName, account.password, checkContext);
    // A missing key reads as 0, so an account that no client used is expected to keep its whole
    // credit.
    const double expected = initial[account.userName] - tally.acceptedCost[account.userName];
    std::printf("soak: %-10s initial %.2f, accepted sends cost %.2f, final %.2f\n", account.userName.c_str(),
                initial[account.userName], tally.acceptedCost[account.userName], final);
    if (final != expected) {
      problems.push_back(account.userName + ": final credit " + std::to_string(final) + ", expected " +
                         std::to_string(expected));
    }
  }
  // Stopped here and not left to the destructor, so that an unclean exit counts as a problem.
  if (!sandbox.Stop()) problems.push_back("the sandbox did not stop cleanly");

  std::int64_t total = 0;
  for (const auto& [operation, count] : tally.requests) {
    std::printf("soak: %-16s %lld\n", operation.c_str(), static_cast<long long>(count));
    total += count;
  }
  for (const auto& [code, count] : tally.sendCodes) {
    std::printf("soak: send code %d: %lld\n", code, static_cast<long long>(count));
  }
  std::printf("soak: %d clients, %.1f s, %lld requests (%.0f/s), latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              options.clients, elapsed, static_cast<long long>(total), static_cast<double>(total) / elapsed,
              Percentile(tally.latenciesMs, 0.5), Percentile(tally.latenciesMs, 0.99),
              Percentile(tally.latenciesMs, 1.0));
  // Without an accepted send the credit sums would hold trivially, with nothing spent, and the run
  // would prove nothing.
  if (tally.sendCodes.count(0) == 0) problems.push_back("no send was accepted");
  for (const std::string& problem : problems) std::fprintf(stderr, "soak: FAILED: %s\n", problem.c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // The exit status is 0 for a good run, 1 when the load showed problems, and 2 when an
    // exception ended the run, such as bad options or a sandbox that didn't start.
    return Run(ReadOptions(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "soak: %s\n", error.what());
    return 2;
  }
}
