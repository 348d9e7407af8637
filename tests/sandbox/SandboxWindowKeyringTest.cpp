// The window's «ذخیره کلمه عبور در کیف کلید» against a real Secret Service: gnome-keyring-daemon
// on a private session bus (dbus-run-session), with a keyring in a home of the test's own;
// the program runs itself again inside that session. A password the sandbox accepts is kept
// and fills the next window's password box, checked off it is forgotten, one the sandbox
// refuses is never kept, and the window's timer runs a due campaign with the kept password
// when none is typed.
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/JournalTime.h>
#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "CampaignScheduleFields.h"
#include "DueCampaigns.h"
#include "../support/KeyringSession.h"
#include "PasswordKeyring.h"
#include "QtSandbox.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;
using namespace std::chrono_literals;

constexpr char kUser[] = "demo";
constexpr char kPassword[] = "demo-pass";
// main sets this variable just before starting the program again, so the second run sees it and
// goes straight to the tests instead of starting another session.
constexpr char kInsideSession[] = "SMSDESK_KEYRING_TEST_SESSION";
// Upper bound of each wait, one minute. QtTest's QTRY macros poll while events keep running and go
// on as soon as the condition holds, so a large value slows failures only.
constexpr int kDeadlineMs = 60000;
const QString kKeptLine = QStringLiteral("کلمه عبور در کیف کلید ذخیره شد");
const QString kForgottenLine = QStringLiteral("کلمه عبور از کیف کلید برداشته شد");

// Asks the keyring itself rather than the window, so a test can tell a password really stored from
// a window that merely says so. The "(none)" text turns absence into a comparable string.
std::string KeptFor(const std::string& endpoint) {
  const auto kept = smsdesk::KeptPassword(endpoint, kUser);
  return kept ? kept->Text() : std::string("(none)");
}

}  // namespace

class SandboxWindowKeyringTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void anAcceptedPasswordIsKeptFillsTheNextWindowAndIsForgottenCheckedOff();
  void aRefusedPasswordIsNotKept();
  void theTimerRunsADueCampaignWithTheKeptPasswordWhenNoneIsTyped();

 private:
  // Hands back null when the window can't be activated, and the caller checks the pointer: QVERIFY
  // returns without a value on failure, so it can't be used in a function that returns one.
  std::unique_ptr<WindowHarness> OpenWindow() {
    auto window = std::make_unique<WindowHarness>(sandbox_->Settings());
    if (!window->Activate()) return nullptr;
    return window;
  }
  // Together with kUser this is the key under which a password is kept, looked up and forgotten.
  // It dereferences sandbox_, so that must exist first.
  std::string Endpoint() const { return sandbox_->Settings().endpointUrl; }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Sandbox> sandbox_;
};

void SandboxWindowKeyringTest::init() {
  // Skipping in init reports the tests as skipped, not failed, on a machine without the tools that
  // main looks for.
  if (!qEnvironmentVariableIsSet(kInsideSession)) {
    QSKIP("no private session bus with gnome-keyring-daemon (dbus-run-session or gnome-keyring is missing)");
  }
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  sandbox_ = std::make_unique<Sandbox>(QStringList{});
  QVERIFY(sandbox_->Started());
}

void SandboxWindowKeyringTest::cleanup() {
  // The tests share one session and so one keyring; a password left behind would fill the next
  // test's window. This must run before sandbox_ is reset, since Endpoint() reads it, and the
  // guard covers an init that stopped before creating it.
  if (sandbox_) smsdesk::ForgetPassword(Endpoint(), kUser);
  sandbox_.reset();
  folder_.reset();
}

void SandboxWindowKeyringTest::anAcceptedPasswordIsKeptFillsTheNextWindowAndIsForgottenCheckedOff() {
  auto window = OpenWindow();
  QVERIFY(window);
  auto* keep = window->Find<QCheckBox>("chkKeepPassword");
  QVERIFY(keep && keep->isVisible());
  QCOMPARE(keep->accessibleName(), QStringLiteral("ذخیره کلمه عبور در کیف کلید"));
  window->Edit("edUserName")->setText(QString::fromLatin1(kUser));
  window->Edit("edPassword")->setText(QString::fromLatin1(kPassword));
  // User name and password are typed before the click, because the click is what sends them off to
  // be checked and kept. The outcome arrives later, hence the wait.
  QTest::mouseClick(keep, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(window->Result().contains(kKeptLine), kDeadlineMs);
  QVERIFY(keep->isChecked());
  QCOMPARE(KeptFor(Endpoint()), std::string(kPassword));
  // The first window is gone before the next opens, so the password found there can't come from a
  // widget that is still alive.
  window.reset();

  // The next window, its user name preset, has the password filled from the keyring.
  window = OpenWindow();
  QVERIFY(window);
  window->Window().PrefillAccount(QString::fromLatin1(kUser), {});
  QTRY_COMPARE_WITH_TIMEOUT(window->Edit("edPassword")->text(), QString::fromLatin1(kPassword), kDeadlineMs);
  // Looked up again because the earlier pointer belonged to the window destroyed above.
  keep = window->Find<QCheckBox>("chkKeepPassword");
  QVERIFY(keep->isChecked());
  // The box is ticked at this point, so the same click now unticks it and removes the password.
  QTest::mouseClick(keep, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(window->Result().contains(kForgottenLine), kDeadlineMs);
  QCOMPARE(KeptFor(Endpoint()), std::string("(none)"));
  QCOMPARE(window->dialogs.messages, QStringList{});
  window.reset();

  // Forgotten: the next window's box stays empty.
  window = OpenWindow();
  QVERIFY(window);
  window->Window().PrefillAccount(QString::fromLatin1(kUser), {});
  auto* box = window->Find<QCheckBox>("chkKeepPassword");
  // That nothing gets filled in can't be waited for, so the test waits until the box is enabled
  // and only then checks that it is unticked and the password empty.
  QTRY_VERIFY_WITH_TIMEOUT(box->isEnabled(), kDeadlineMs);
  QVERIFY(!box->isChecked());
  QCOMPARE(window->Edit("edPassword")->text(), QString());
}

void SandboxWindowKeyringTest::aRefusedPasswordIsNotKept() {
  const auto window = OpenWindow();
  QVERIFY(window);
  window->Edit("edUserName")->setText(QString::fromLatin1(kUser));
  window->Edit("edPassword")->setText(QStringLiteral("not-the-password"));
  auto* keep = window->Find<QCheckBox>("chkKeepPassword");
  QTest::mouseClick(keep, Qt::LeftButton);
  // A refusal is reported in a dialog, not in the result area. The wait is for exactly one
  // message, and the check below compares just its beginning, leaving the reason after it free.
  QTRY_COMPARE_WITH_TIMEOUT(window->dialogs.messages.size(), qsizetype{1}, kDeadlineMs);
  QVERIFY2(window->dialogs.messages.front().startsWith(QStringLiteral("کلمه عبور در کیف کلید ذخیره نشد")),
           qPrintable(window->dialogs.messages.front()));
  QVERIFY(!keep->isChecked());
  QVERIFY(keep->isEnabled());
  QCOMPARE(KeptFor(Endpoint()), std::string("(none)"));
  QVERIFY(!window->Result().contains(kKeptLine));
}

void SandboxWindowKeyringTest::theTimerRunsADueCampaignWithTheKeptPasswordWhenNoneIsTyped() {
  // Stored directly, before the window exists, so this test doesn't depend on the checkbox path.
  smsdesk::KeepPassword(Endpoint(), kUser, sms::SecretText(std::string_view(kPassword)));
  const auto window = OpenWindow();
  QVERIFY(window);
  const std::filesystem::path folder = folder_->path().toStdString();
  // The window records its campaign in this folder, and the sent lambda below reads the same
  // folder back.
  window->Window().UseSendJournal(std::make_shared<sending::SendJournal>(sending::SendJournal::Open(folder)), "", {});
  window->Edit("edUserName")->setText(QString::fromLatin1(kUser));
  // Typed for planning the campaign; it is cleared before the timer is sped up.
  window->Edit("edPassword")->setText(QString::fromLatin1(kPassword));
  window->Edit("edSenderNumber")->setText(QStringLiteral("30001234"));
  window->Memo("memMessage")->setPlainText(QStringLiteral("kept"));
  const QString list = folder_->filePath(QStringLiteral("list.txt"));
  {
    // The braces end the file's life here, which flushes and closes it before the dialog reads the
    // list.
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("09121110001\n09121110002\n09121110003\n");
  }
  window->Click("btnSendToList");
  auto* dialog = window->Window().findChild<CampaignDialog*>();
  QVERIFY(dialog);
  dialog->findChild<QLineEdit*>(QStringLiteral("edCampaignName"))->setText(QStringLiteral("kept"));
  dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->setText(list);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnPlan")), Qt::LeftButton);
  // Planning goes on after the click returns, so the schedule is filled in once the dialog is no
  // longer busy.
  QTRY_VERIFY_WITH_TIMEOUT(!dialog->Busy(), kDeadlineMs);
  dialog->findChild<QRadioButton*>(QStringLiteral("rbSendLater"))->setChecked(true);
  // Now is cut to whole seconds before two are added: 12:00:05.7 gives 12:00:07, a moment still
  // ahead when Start is clicked.
  ShowMomentIn(*dialog->findChild<QDateTimeEdit*>(QStringLiteral("dteSendAt")),
               std::chrono::floor<std::chrono::seconds>(sending::UtcNow()) + 2s,
               sending::MachineTimeZone(std::getenv("TZ")));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
  // Start with a later moment only schedules; a campaign running already would mean the time was
  // ignored.
  QVERIFY(!window->Window().CampaignInProgress());
  dialog->close();
  // Nobody at the password box: the keyring's serves.
  window->Edit("edPassword")->clear();
  // Looking five times a second picks the campaign up soon after it falls due, well inside the
  // deadline.
  window->Window().findChild<DueCampaigns*>(QStringLiteral("dueCampaigns"))->SetInterval(200ms);
  // Opens the journal afresh on each poll, so it counts what has reached the folder, not what the
  // window holds in memory. A campaign not found counts as 0 and the wait goes on.
  const auto sent = [&] {
    sending::SendJournal journal = sending::SendJournal::Open(folder);
    sending::CampaignStore store(journal);
    const auto campaign = store.Find("kept");
    return campaign ? sending::CountsOf(store.Batches(campaign->id)).sent : 0;
  };
  QTRY_COMPARE_WITH_TIMEOUT(sent(), std::size_t{3}, kDeadlineMs);
}

// Outside its session it runs itself again in one: a private bus, an unlocked keyring in a
// home of its own that goes afterwards.
int main(int argc, char** argv) {
  // If a tool is missing, or this is already the inner run, control falls through to the tests
  // below.
  if (!qEnvironmentVariableIsSet(kInsideSession) && access("/usr/bin/dbus-run-session", X_OK) == 0 &&
      access("/usr/bin/gnome-keyring-daemon", X_OK) == 0) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char home[] = "/tmp/smsdesk-keyring-XXXXXX";
    if (mkdtemp(home) != nullptr) {
      setenv("HOME", home, 1);
      setenv(kInsideSession, "1", 1);
      // These would lead back to the user's own bus, runtime sockets and data folder despite the
      // new HOME, so they are dropped before the session starts.
      unsetenv("XDG_RUNTIME_DIR");
      unsetenv("XDG_DATA_HOME");
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      // With bash -c the first argument after the script becomes $0, here this program, and the
      // rest become $@, its own arguments. The status is saved before rm runs, so the exit code is
      // that of the tests and not of the cleanup.
      const std::string script = std::string(test_support::kUnlockedKeyringScript) +
                                 "\"$0\" \"$@\"; status=$?\n"
                                 "rm -rf \"$HOME\"\n"
                                 "exit $status\n";
      std::vector<char*> arguments{const_cast<char*>("/usr/bin/dbus-run-session"), const_cast<char*>("--"),
                                   const_cast<char*>("/bin/bash"), const_cast<char*>("-c"),
                                   const_cast<char*>(script.c_str())};
      // Resolved now, while the link still names this program; inside the shell it would name
      // bash. The arguments point into self and script, so both must live until execv.
      std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
      arguments.push_back(self.data());
      for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
      // execv finds the end of the list by this null pointer.
      arguments.push_back(nullptr);
      execv(arguments.front(), arguments.data());
    }
  }
  QApplication application(argc, argv);
  SandboxWindowKeyringTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "SandboxWindowKeyringTest.moc"
