// The window's kept message texts, beside its message: a chooser that puts a template's text
// in the message box (cut to the box's limit as a paste is, with the same warning), and a
// button that keeps the message as a template under a name it asks for. Both use the send
// journal's file, on a connection of their own; without it they are off and say why.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

#include <smsdesk/SendJournal.h>

class Dialogs;
class LengthLimitedTextEdit;
class QPushButton;
class ReloadingComboBox;

class WindowTemplates final : public QObject {
  Q_OBJECT

 public:
  // The controls are made in panel, after tabAfter in the tab order; this object goes before
  // the message box does.
  WindowTemplates(QWidget& panel, LengthLimitedTextEdit& message, Dialogs& dialogs, QWidget& tabAfter);

  // The journal the window was given; without one (unusable says why) the controls are off.
  void UseJournal(const std::shared_ptr<smsdesk::sending::SendJournal>& journal, const std::string& unusable);

 private:
  void Disable(const QString& why);
  void Fill(int index);
  void FollowMessage();
  void SaveMessage();

  LengthLimitedTextEdit& message_;
  Dialogs& dialogs_;
  ReloadingComboBox* chooser_ = nullptr;
  QPushButton* save_ = nullptr;
  std::optional<smsdesk::sending::SendJournal> journal_;
  bool filling_ = false;
  QString filled_;  // the message as the chosen template made it
};
