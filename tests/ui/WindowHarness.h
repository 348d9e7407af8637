// A shown and active main window with recording dialogs, and the controls by name.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

#include "RecordingDialogs.h"
#include "uMain.h"

class WindowHarness {
 public:
  static constexpr int kCallDeadlineMs = 30000;

  explicit WindowHarness(const sms::ServiceSettings& settings)
      : window_(std::make_unique<TfrmMain>(settings, dialogs)) {
    window_->show();
  }

  // Closes and destroys the window, abandoning a call that still runs.
  void Destroy() { window_.reset(); }

  // Qt Test's verification macros return from the calling test on failure.
  [[nodiscard]] bool Activate() { return QTest::qWaitForWindowActive(window_.get()); }

  TfrmMain& Window() { return *window_; }

  template <typename Control>
  Control* Find(const char* name) {
    return window_->findChild<Control*>(QString::fromLatin1(name));
  }

  QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
  QPlainTextEdit* Memo(const char* name) { return Find<QPlainTextEdit>(name); }
  QListWidget* Recipients() { return Find<QListWidget>("lbxToNumbers"); }
  QString Result() { return Memo("memResult")->toPlainText(); }

  // Clicks, then waits until the service call the click started, if any, has ended and
  // the window has written its result.
  void Click(const char* buttonName) {
    QTest::mouseClick(Find<QAbstractButton>(buttonName), Qt::LeftButton);
    WaitUntilIdle();
  }

  bool WaitUntilIdle() {
    return QTest::qWaitFor([this] { return !window_->CallInProgress(); }, kCallDeadlineMs);
  }

  // Inputs that pass every check of every action.
  void FillValidInputs() {
    Edit("edUserName")->setText(QStringLiteral("u1"));
    Edit("edPassword")->setText(QStringLiteral("p1"));
    Edit("edSenderNumber")->setText(QStringLiteral("30001"));
    Memo("memMessage")->setPlainText(QStringLiteral("salam"));
    Recipients()->clear();
    Recipients()->addItem(QStringLiteral("0912"));
    Edit("edSmsId")->setText(QStringLiteral("15"));
  }

  RecordingDialogs dialogs;

 private:
  std::unique_ptr<TfrmMain> window_;
};
