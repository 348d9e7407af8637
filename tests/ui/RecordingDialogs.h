// Dialogs that answer themselves: they record what the window showed, and where the
// keyboard focus was when a message box opened.
#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "Dialogs.h"

class RecordingDialogs final : public Dialogs {
 public:
  struct InputBoxCall {
    QString caption;
    QString prompt;
    QString startText;
  };

  void ShowMessage(const QString& text) override {
    messages << text;
    focusAtMessage = QApplication::focusWidget();
  }

  void ShowFailure(const QString& text, const QString& detail) override {
    ShowMessage(text);
    failureDetails << detail;
  }

  void ShowFailure(const QString& text, const LiveText& detail) override {
    ShowFailure(text, detail.Text());
    QObject::connect(&detail, &LiveText::changed, [this](const QString& now) { liveDetailChanges << now; });
  }

  QString InputBox(const QString& caption, const QString& prompt,
                   const QString& startText) override {
    inputBoxes.push_back({caption, prompt, startText});
    return inputAnswer.value_or(startText);
  }

  std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& startText) override {
    textAsks.push_back({caption, prompt, startText});
    if (textAnswers.isEmpty()) return std::nullopt;
    return textAnswers.takeFirst();
  }

  void ShowError(const QString& text) override { errors << text; }

  bool Ask(const QString& question) override {
    questions << question;
    return askAnswer;
  }

  int Choose(const QString& question, const QStringList& answers) override {
    questions << question;
    choices << answers;
    if (chooseAnswer) return *chooseAnswer;
    return askAnswer ? 0 : static_cast<int>(answers.size()) - 1;
  }

  QString OpenFile(const QString& caption, const QString&) override {
    fileBoxes << caption;
    return fileAnswer.value_or(QString());
  }

  QString SaveFile(const QString& caption, const QString&, const QString&) override {
    fileBoxes << caption;
    return fileAnswer.value_or(QString());
  }

  QStringList messages;        // every message box, failure boxes included
  QStringList failureDetails;  // the detail of each failure box, as it opened
  QStringList liveDetailChanges;  // what a box's detail became after it opened
  QStringList errors;
  QList<InputBoxCall> inputBoxes;
  QPointer<QWidget> focusAtMessage;
  std::optional<QString> inputAnswer;  // empty: the user cancels
  QList<InputBoxCall> textAsks;        // every AskText
  QStringList textAnswers;             // answered in turn; none left: the user cancels
  QStringList questions;
  bool askAnswer = true;  // «بله»: the rows a test typed are meant
  QList<QStringList> choices;       // the answers each Choose offered
  std::optional<int> chooseAnswer;  // empty: the first answer when askAnswer, else the last
  QStringList fileBoxes;            // the caption of each file box
  std::optional<QString> fileAnswer;  // empty: the user cancels
};
