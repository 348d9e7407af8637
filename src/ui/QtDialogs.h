// The real dialogs of the program, captioned with the application title.
#pragma once

#include <QString>

#include "Dialogs.h"

class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QString applicationTitle);

  void ShowMessage(const QString& text) override;
  // Also writes the detail as one line to standard error.
  void ShowFailure(const QString& text, const QString& detail) override;
  // Opens with its detail shown, which follows the detail's changes.
  void ShowFailure(const QString& text, const LiveText& detail) override;
  QString InputBox(const QString& caption, const QString& prompt,
                   const QString& startText) override;
  std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& startText) override;
  void ShowError(const QString& text) override;
  bool Ask(const QString& question) override;
  int Choose(const QString& question, const QStringList& answers) override;
  QString OpenFile(const QString& caption, const QString& filter) override;
  QString SaveFile(const QString& caption, const QString& filter, const QString& suggested) override;

 private:
  QString applicationTitle_;
};
