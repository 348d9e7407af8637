// The journal's folder and file failing under a campaign run by the real smsdesk-cli: a full
// disk (a file size limit), a read-only folder, the folder deleted while the run goes on, the
// file cut short or overwritten. Each run ends with one line that names the journal and says
// why, and no batch goes out without its row: what the sandbox lists is never more than the
// journal holds as sent or in doubt, and once the fault is gone the campaign ends with every
// recipient sent to exactly once.
#include <sys/mount.h>
#include <unistd.h>

#include <sched.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "CampaignFixture.h"

namespace {

using namespace campaign_testing;
namespace fs = std::filesystem;

class JournalFaults : public Campaign {
 protected:
  void TearDown() override {
    if (readOnlyMount_) umount2(StateFolder().c_str(), MNT_DETACH);
    Campaign::TearDown();
  }

  fs::path StateFolder() const { return home_ / "state" / "smsdesk"; }
  fs::path JournalFile() const { return StateFolder() / "sending.sqlite"; }

  // The campaign planned, and some of its hundred batches sent by a run cut short.
  void PlanAndSendSome() {
    StartSandboxWith(1e7);
    New({"--csv", WriteCsv().string()});
    Cli({"campaign", "run", "spring", "--rate", "600"}, std::chrono::milliseconds(1500));
    ASSERT_GT(SentBatches(), 0u);
    // Read once more by a program that ends well, so that the file alone holds the journal.
    ASSERT_EQ(Cli({"campaign", "status", "spring"}).exitStatus, 0);
    ASSERT_FALSE(fs::exists(JournalFile().string() + "-wal"));
  }

  test_support::ProcessResult Cli(std::vector<std::string> arguments,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    arguments.insert(arguments.begin(), SMSDESK_CLI_EXECUTABLE);
    return test_support::RunProcess({arguments, "", environment_, deadline});
  }

  std::size_t SentBatches() const {
    const std::string log = sandbox_->Log();
    std::size_t count = 0;
    for (std::size_t at = log.find("SendBatchSms"); at != std::string::npos; at = log.find("SendBatchSms", at + 1)) {
      ++count;
    }
    return count;
  }

  // Waits until the sandbox has taken this many batches in all.
  void WaitForSentBatches(std::size_t count) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SentBatches() < count && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(SentBatches(), count);
  }

  // The line names the file, why, and whether batches went before it (sentBefore: "nothing
  // was sent", or how many were sent and recorded).
  void ExpectJournalFailure(const test_support::ProcessResult& run, const std::string& reason,
                            const std::string& sentBefore = "nothing was sent") {
    EXPECT_EQ(run.exitStatus, 7) << run.errorOutput;
    const std::string lastLine = run.errorOutput.substr(run.errorOutput.rfind("smsdesk-cli: "));
    EXPECT_TRUE(IsOneErrorLine(lastLine)) << run.errorOutput;
    EXPECT_NE(lastLine.find(JournalFile().string()), std::string::npos) << run.errorOutput;
    EXPECT_NE(lastLine.find(reason), std::string::npos) << run.errorOutput;
    EXPECT_NE(lastLine.find(sentBefore), std::string::npos) << run.errorOutput;
  }

  // Every recipient the sandbox lists is in a batch the journal holds as sent or in doubt.
  void ExpectNothingSentUnjournalled() {
    std::size_t charged = 0;
    const std::size_t listed = Listed(charged).size();
    const json status = CliJson({"campaign", "status", "spring"});
    EXPECT_LE(listed, status.value("sent", 0u) + status.value("unknown", 0u)) << status.dump();
  }

  void ExpectTheRestSentOnceTheFaultIsGone() {
    ExpectNothingSentUnjournalled();
    int status = -1;
    for (int attempt = 0; attempt < 3 && status != 0; ++attempt) status = Cli({"campaign", "run", "spring"}).exitStatus;
    EXPECT_EQ(status, 0);
    ExpectEveryRecipientOnce();
  }

  bool readOnlyMount_ = false;
};

TEST_F(JournalFaults, AFullDiskStopsTheRunAtTheFirstRowThatCannotBeWritten) {
  PlanAndSendSome();
  // Room for a few rows more: the write-ahead log reaches the limit first.
  const auto limitBlocks = std::to_string(fs::file_size(JournalFile()) / 1024 + 256);
  const std::size_t before = SentBatches();
  const auto run = test_support::RunProcess(
      {{"/bin/bash", "-c", "ulimit -f " + limitBlocks + " && exec \"$0\" \"$@\"", SMSDESK_CLI_EXECUTABLE, "campaign",
        "run", "spring", "--parallel", "3"},
       "",
       environment_});
  ExpectJournalFailure(run, "cannot be written", "were sent before it and the journal holds the outcome of");
  EXPECT_GT(SentBatches(), before) << "the limit was to leave room for some";
  EXPECT_LT(SentBatches(), kRecipients / 100);
  ExpectTheRestSentOnceTheFaultIsGone();
}

TEST_F(JournalFaults, AReadOnlyFolderSendsNothing) {
  PlanAndSendSome();
  if (::geteuid() == 0) {
    // Permissions do not stop root: the folder is mounted read-only, seen only by this test.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0);
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    ASSERT_EQ(mount(StateFolder().c_str(), StateFolder().c_str(), nullptr, MS_BIND, nullptr), 0);
    readOnlyMount_ = true;
    ASSERT_EQ(mount(nullptr, StateFolder().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  } else {
    fs::permissions(StateFolder(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  }
  const std::size_t before = SentBatches();
  ExpectJournalFailure(Cli({"campaign", "run", "spring"}), "cannot be written");
  EXPECT_EQ(SentBatches(), before);

  if (readOnlyMount_) {
    ASSERT_EQ(umount2(StateFolder().c_str(), 0), 0);
    readOnlyMount_ = false;
  } else {
    fs::permissions(StateFolder(), fs::perms::owner_all, fs::perm_options::replace);
  }
  ExpectTheRestSentOnceTheFaultIsGone();
}

TEST_F(JournalFaults, AFolderDeletedUnderTheRunStopsItBeforeTheNextBatch) {
  PlanAndSendSome();
  const std::size_t before = SentBatches();
  auto run = std::async(std::launch::async, [&] { return Cli({"campaign", "run", "spring", "--rate", "300"}); });
  WaitForSentBatches(before + 3);
  // Links kept elsewhere hold the files on, so that what the run wrote can be looked at after.
  const fs::path kept = home_ / "kept";
  fs::create_directories(kept);
  for (const char* suffix : {"", "-wal"}) {
    const fs::path file = JournalFile().string() + suffix;
    if (fs::exists(file)) fs::create_hard_link(file, kept / file.filename());
  }
  fs::remove_all(StateFolder());
  ExpectJournalFailure(run.get(), "deleted or replaced", "were sent before it and the journal holds the outcome of");

  fs::rename(kept, StateFolder());
  ExpectTheRestSentOnceTheFaultIsGone();
}

struct Damage {
  const char* name;
  friend void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }
  std::function<void(const fs::path&)> apply;
  const char* reason;
};

class DamagedJournal : public JournalFaults, public ::testing::WithParamInterface<Damage> {};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(DamagedJournal, SendsNothingAndIsLeftAsItIs) {
  PlanAndSendSome();
  GetParam().apply(JournalFile());
  const std::string damaged = Bytes(JournalFile());
  const std::size_t before = SentBatches();
  for (const std::vector<std::string>& command : {std::vector<std::string>{"campaign", "run", "spring"},
                                                 {"campaign", "status", "spring"}}) {
    ExpectJournalFailure(Cli(command), GetParam().reason);
  }
  EXPECT_EQ(SentBatches(), before);
  EXPECT_TRUE(Bytes(JournalFile()) == damaged) << "the damaged file was changed";
}

void Overwrite(const fs::path& file, std::uintmax_t from, std::uintmax_t size) {
  std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
  stream.seekp(static_cast<std::streamoff>(from));
  stream << std::string(size, '\x5a');
}

INSTANTIATE_TEST_SUITE_P(
    , DamagedJournal,
    ::testing::Values(
        Damage{"CutInHalf", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }, "damaged"},
        Damage{"CutToItsHead", [](const fs::path& file) { fs::resize_file(file, 100); }, "damaged"},
        Damage{"Garbage", [](const fs::path& file) { Overwrite(file, 0, fs::file_size(file)); }, "damaged"},
        Damage{"GarbageHead", [](const fs::path& file) { Overwrite(file, 0, 100); }, "damaged"},
        Damage{"GarbageTables", [](const fs::path& file) { Overwrite(file, 4096, fs::file_size(file) - 4096); },
               "damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
