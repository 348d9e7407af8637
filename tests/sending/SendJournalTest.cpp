/*
 * Exercises the send journal, an SQLite file in a folder of the test's own. Rows start with Begin,
 * are moved on by the Mark calls and SettleFound, and are read back with Find, Newest or InStates,
 * in places through a second journal or a plain database connection to see what is really stored.
 * The failure tests make the file or folder unusable and expect a JournalError, then mostly check
 * that nothing on disk was changed. The last test covers the time texts and needs no journal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "JournalFolder.h"
#include "JournalSchema.h"
#include "JournalTime.h"
#include "Sqlite.h"

namespace {

using namespace smsdesk::sending;
namespace fs = std::filesystem;

// Gives the nine permission bits, with the file type masked off. If stat fails, the test is marked
// as failed and the result is 0.
unsigned Mode(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

// Binary mode keeps the bytes unaltered for an exact comparison; a file that cannot be opened
// gives an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

using JournalRows = JournalFolder;

TEST_F(JournalRows, ABatchIsWrittenAsSendingWithEverythingButThePassword) {
  SendJournal journal = Open();
  // The repeated number is deliberate: recipients must come back in their order, with duplicates
  // kept.
  BatchDraft draft = Draft("سلام", {"0912", "0935", "0912"});
  draft.flash = true;
  // Taken before Begin, so that the stored time can be checked from both sides, between this
  // moment and the time of the check.
  const UtcTime before = UtcNow();
  const std::int64_t row = journal.Begin(draft);

  // Read by a second program, so the row is on disk before the request goes.
  SendJournal other = Open();
  const auto batch = other.Find(row);
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->state, BatchState::Sending);
  EXPECT_EQ(batch->batch.endpoint, draft.endpoint);
  EXPECT_EQ(batch->batch.userName, "demo");
  EXPECT_EQ(batch->batch.sender, "30001");
  EXPECT_EQ(batch->batch.recipients, (std::vector<std::string>{"0912", "0935", "0912"}));
  EXPECT_EQ(batch->batch.text, "سلام");
  EXPECT_TRUE(batch->batch.flash);
  EXPECT_GE(batch->writtenUtc, before);
  EXPECT_LE(batch->writtenUtc, UtcNow());
  EXPECT_EQ(batch->writtenServiceClock, ServiceClockText(batch->writtenUtc));
  EXPECT_EQ(batch->ownerProcess, ::getpid());
}

// Unknown is not final: another journal on the same file may still turn it into Accepted. After
// that each further Mark call returns false and changes nothing, so a late answer cannot overwrite
// the result.
TEST_F(JournalRows, ARowMovesOnOnceAndWhatSettledItFirstStays) {
  SendJournal journal = Open();
  SendJournal other = Open();
  const std::int64_t row = journal.Begin(Draft());
  EXPECT_TRUE(journal.MarkUnknown(row, "no reply"));
  EXPECT_TRUE(other.MarkAccepted(row, 987));
  EXPECT_FALSE(journal.MarkNotSent(row, "not listed", true));
  EXPECT_FALSE(journal.MarkRefused(row, 8));
  const auto batch = journal.Find(row);
  EXPECT_EQ(batch->state, BatchState::Accepted);
  EXPECT_EQ(batch->batchId, 987);
  // The second argument is the row that asks. Any row but the holder is told that 987 is taken;
  // the holder itself is not.
  EXPECT_TRUE(journal.IsClaimedByOther(987, row + 1));
  EXPECT_FALSE(journal.IsClaimedByOther(987, row));
}

TEST_F(JournalRows, AFoundRecordIsClaimedByOneRowOnly) {
  SendJournal journal = Open();
  const std::int64_t first = journal.Begin(Draft());
  const std::int64_t second = journal.Begin(Draft());
  journal.MarkUnknown(first, "no reply");
  journal.MarkUnknown(second, "no reply");
  EXPECT_TRUE(journal.SettleFound(first, 1001, {1001}));
  // Record 1001 already belongs to the first row, so the call returns false and the second row
  // stays Unknown. Otherwise one sent batch would vouch for two rows.
  EXPECT_FALSE(journal.SettleFound(second, 1001, {1001}));
  EXPECT_EQ(journal.Find(second)->state, BatchState::Unknown);
  EXPECT_TRUE(journal.Find(first)->reconciled);
}

TEST_F(JournalRows, HistoryIsNewestFirstAndOpenRowsOldestFirst) {
  SendJournal journal = Open();
  const std::int64_t a = journal.Begin(Draft("a"));
  const std::int64_t b = journal.Begin(Draft("b"));
  const std::int64_t c = journal.Begin(Draft("c"));
  journal.MarkRefused(b, 8);
  journal.MarkUnknown(c, "no reply");
  // Asking for two of three rows also tests the limit: the oldest, a, must drop out.
  const auto newest = journal.Newest(2);
  ASSERT_EQ(newest.size(), 2u);
  EXPECT_EQ(newest[0].row, c);
  EXPECT_EQ(newest[1].row, b);
  EXPECT_EQ(newest[1].code, 8);
  // Row a was never marked and is still Sending, while b is settled as Refused and must be missing
  // here.
  const auto open = journal.InStates({BatchState::Sending, BatchState::Unknown});
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].row, a);
  EXPECT_EQ(open[1].row, c);
}

TEST_F(JournalRows, FolderAndFileAreTheUsersAlone) {
  // With a umask of 0 the system takes no permission bits away, so the modes seen below are those
  // the journal sets itself. The umask belongs to the whole process and is put back before the
  // checks.
  const mode_t umask = ::umask(0);
  SendJournal journal = Open();
  journal.Begin(Draft());
  ::umask(umask);
  EXPECT_EQ(Mode(folder_), 0700u);
  EXPECT_EQ(Mode(folder_ / kJournalFileName), 0600u);
  // SQLite removes the -wal file when the last connection closes, so the journal must still be
  // open here.
  EXPECT_EQ(Mode(folder_ / (std::string(kJournalFileName) + "-wal")), 0600u);
}

TEST_F(JournalRows, TheFileIsWriteAheadLoggedAndAtTheLatestSchema) {
  // The journal is closed again at the end of this statement. Write-ahead mode is stored in the
  // file, so the new connection below still finds it.
  Open();
  SqliteDatabase database(folder_ / kJournalFileName, false);
  EXPECT_EQ(database.TextOf("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(database.IntegerOf("PRAGMA user_version"), LatestSchemaVersion());
}

TEST_F(JournalRows, AnOlderFileIsBroughtUpToDateKeepingItsContent) {
  fs::create_directories(folder_);
  {
    SqliteDatabase database(folder_ / kJournalFileName, true);
    // A file made this way has user_version 0, SQLite's default, and so counts as older than the
    // latest schema. The block closes the connection before the journal opens the file.
    database.Execute("CREATE TABLE kept (x); INSERT INTO kept VALUES (42)");
  }
  SendJournal journal = Open();
  journal.Begin(Draft());
  SqliteDatabase database(folder_ / kJournalFileName, false);
  EXPECT_EQ(database.IntegerOf("SELECT x FROM kept"), 42);
  EXPECT_EQ(database.IntegerOf("PRAGMA user_version"), LatestSchemaVersion());
}

TEST_F(JournalRows, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int kEach = 40;
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      // Each child opens its own journal after the fork, since an SQLite connection must not be
      // carried across one. Exceptions become an exit status, and _exit ends the child at once, so
      // it never goes on into the rest of the test or the fixture's clean-up.
      try {
        SendJournal journal = Open();
        for (int i = 0; i < kEach; ++i) {
          const auto row = journal.Begin(Draft("child " + std::to_string(child)));
          // The first child uses 0 to 39 and the second 1000 to 1039, so no batch number is used
          // twice.
          journal.MarkAccepted(row, child * 1000 + i);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The limit of 1000 is far above the 80 rows expected, so surplus rows would show up as well.
  const auto rows = Open().Newest(1000);
  EXPECT_EQ(rows.size(), 2u * kEach);
  for (const auto& row : rows) EXPECT_EQ(row.state, BatchState::Accepted);
}

// Each way the journal can be unusable: one line that names the file, and the file as it was.
class JournalFailure : public JournalFolder {
 protected:
  // Passes only if opening throws a JournalError whose text is a single line with the file's full
  // path and the reason. The wait of 200 ms keeps the test with a locked file short.
  void ExpectRefusal(const fs::path& folder, const std::string& reason) {
    try {
      SendJournal::Open(folder, JournalOptions{std::chrono::milliseconds(200)});
      FAIL() << "opened";
    } catch (const JournalError& error) {
      const std::string line = error.what();
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      EXPECT_NE(line.find((folder / kJournalFileName).string()), std::string::npos) << line;
      EXPECT_NE(line.find(reason), std::string::npos) << line;
    }
  }
};

TEST_F(JournalFailure, ADamagedFileIsNamedAndLeftAsItIs) {
  fs::create_directories(folder_);
  // An SQLite file begins with a fixed header text, which these repeated bytes do not match.
  const std::string garbage(8192, '\x5a');
  std::ofstream(folder_ / kJournalFileName, std::ios::binary) << garbage;
  ExpectRefusal(folder_, "damaged");
  EXPECT_EQ(Bytes(folder_ / kJournalFileName), garbage);
}

TEST_F(JournalFailure, ANewerSchemaIsRefusedAndLeftAsItIs) {
  // The temporary journal closes after this statement; the row it wrote shows at the end that the
  // refusal cost no data.
  const std::int64_t row = Open().Begin(Draft());
  {
    SqliteDatabase database(folder_ / kJournalFileName, false);
    database.Execute("PRAGMA user_version = " + std::to_string(LatestSchemaVersion() + 1));
  }
  ExpectRefusal(folder_, "newer smsdesk");
  SqliteDatabase database(folder_ / kJournalFileName, false);
  EXPECT_EQ(database.IntegerOf("PRAGMA user_version"), LatestSchemaVersion() + 1);
  EXPECT_EQ(database.IntegerOf("SELECT count(*) FROM batches WHERE id = " + std::to_string(row)), 1);
}

TEST_F(JournalFailure, AFileLockedPastTheTimeoutIsNamedAndKeepsItsRows) {
  SendJournal journal = Open();
  const std::int64_t row = journal.Begin(Draft());
  {
    SqliteDatabase holder(folder_ / kJournalFileName, false);
    // In write-ahead mode this holds off other writers while readers go on. Both opening the
    // journal and Begin are expected to give up on it.
    holder.Execute("BEGIN EXCLUSIVE");
    ExpectRefusal(folder_, "locked by another program");
    // A program that opened it earlier is refused its next row the same way.
    EXPECT_THROW(journal.Begin(Draft()), JournalError);
    holder.Execute("ROLLBACK");
  }
  EXPECT_EQ(journal.Find(row)->state, BatchState::Sending);
  // Still one row: the refused Begin left nothing behind. Once the lock is gone, the same journal
  // can write again without being reopened.
  EXPECT_EQ(journal.Newest(10).size(), 1u);
  EXPECT_NO_THROW(journal.Begin(Draft()));
}

TEST_F(JournalFailure, AFolderThatCannotBeWrittenIsNamed) {
  if (::geteuid() == 0) {
    // Permissions do not stop root; a folder in /proc does.
    ExpectRefusal("/proc/self", "cannot be written");
    return;
  }
  fs::create_directories(folder_);
  // Read and execute without write: the folder can be entered and listed, but no file can be made
  // in it.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  ExpectRefusal(folder_, "cannot be written");
  EXPECT_FALSE(fs::exists(folder_ / kJournalFileName));
}

TEST_F(JournalFailure, AFolderThatCannotBeMadeIsNamed) {
  std::ofstream(root_ / "plain-file") << "x";
  // A plain file stands where a parent folder is needed, so making the folder fails for root too.
  ExpectRefusal(root_ / "plain-file" / "state", "folder cannot be made");
}

TEST(JournalTimes, UtcTextReadsBackAndTheServiceClockIsFourAndAHalfHoursAhead) {
  using namespace std::chrono;
  // Chosen so that the shift crosses midnight and the end of a month: 20:15 on 31 January plus
  // 4:30 is 00:45 on 1 February.
  const UtcTime time = sys_days(2026y / 1 / 31) + 20h + 15min + 3s + 125ms;
  EXPECT_EQ(UtcText(time), "2026-01-31T20:15:03.125Z");
  EXPECT_EQ(ParseUtcText(UtcText(time)), time);
  EXPECT_EQ(ServiceClockText(time), "2026-02-01T00:45:03.125");
  // The milliseconds are required, and a date that is not in the calendar, such as 30 February,
  // gives no value instead of rolling over into March.
  EXPECT_FALSE(ParseUtcText("2026-01-31T20:15:03Z"));
  EXPECT_FALSE(ParseUtcText("2026-02-30T20:15:03.125Z"));
}

}  // namespace
