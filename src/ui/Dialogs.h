// The window's modal dialogs. The window is handed an implementation, so that the
// program shows real boxes and tests answer them without a modal loop.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "LiveText.h"

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The message box: no icon, the text unchanged, one "OK" button.
  virtual void ShowMessage(const QString& text) = 0;

  // The message box of a failed exchange: the text as ShowMessage shows it, with the
  // technical detail available beside it.
  virtual void ShowFailure(const QString& text, const QString& detail) {
    static_cast<void>(detail);
    ShowMessage(text);
  }

  // The same box while its detail may still change: the box shows each new text of it.
  virtual void ShowFailure(const QString& text, const LiveText& detail) { ShowFailure(text, detail.Text()); }

  // The input box; returns the edited text untrimmed, or startText when cancelled.
  virtual QString InputBox(const QString& caption, const QString& prompt,
                           const QString& startText) = 0;

  // A right-to-left box asking for a line of text (a name), with «تأیید» and «انصراف»; the
  // text as typed, or nothing when cancelled.
  virtual std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& startText) {
    return InputBox(caption, prompt, startText);
  }

  // A question box with the buttons «بله» and «خیر», «خیر» the default (Enter, Escape and
  // the close box answer it); true when the answer is «بله».
  virtual bool Ask(const QString& question) = 0;

  // A question box with one button for each answer, in reading order; the last one is the
  // default (Enter, Escape and the close box answer it). Gives the index of the answer.
  virtual int Choose(const QString& question, const QStringList& answers) {
    return Ask(question) ? 0 : static_cast<int>(answers.size()) - 1;
  }

  // The standard error box, for an error that escaped a click handler.
  virtual void ShowError(const QString& text) = 0;

  // The file boxes: a file to read, a file to write (filter as Qt's file dialog takes it);
  // the empty text when cancelled.
  virtual QString OpenFile(const QString& caption, const QString& filter) {
    static_cast<void>(caption);
    static_cast<void>(filter);
    return {};
  }
  virtual QString SaveFile(const QString& caption, const QString& filter, const QString& suggested) {
    static_cast<void>(caption);
    static_cast<void>(filter);
    static_cast<void>(suggested);
    return {};
  }
};
