#include "WindowTemplates.h"

#include <QPushButton>

#include <stdexcept>
#include <vector>

#include <smsdesk/ContactsDesk.h>

#include "Dialogs.h"
#include "LengthLimitedTextEdit.h"
#include "ReloadingComboBox.h"
#include "SavedChoiceTexts.h"

namespace sending = smsdesk::sending;

namespace {

// Left of the sender's column, under the keyring's box and beside the SmsId box.
const QRect kChooserPlace(413, 129, 123, 21);
const QRect kSavePlace(413, 152, 123, 21);

}  // namespace

WindowTemplates::WindowTemplates(QWidget& panel, LengthLimitedTextEdit& message, Dialogs& dialogs, QWidget& tabAfter)
    : message_(message), dialogs_(dialogs) {
  chooser_ = new ReloadingComboBox(NoTemplateText(), &panel);
  chooser_->setObjectName(QStringLiteral("cbxMessageTemplate"));
  chooser_->setGeometry(kChooserPlace);
  chooser_->setLayoutDirection(Qt::RightToLeft);
  save_ = new QPushButton(QStringLiteral("ذخیره به‌عنوان الگو…"), &panel);
  save_->setObjectName(QStringLiteral("btnSaveTemplate"));
  save_->setGeometry(kSavePlace);
  save_->setLayoutDirection(Qt::RightToLeft);
  save_->setAutoDefault(false);
  NameControls(panel, WindowTemplateAccessibleTexts());
  QWidget::setTabOrder(&tabAfter, chooser_);
  QWidget::setTabOrder(chooser_, save_);
  Disable(TemplatesNeedJournalText({}));

  connect(chooser_, &QComboBox::activated, this, &WindowTemplates::Fill);
  connect(&message_, &QPlainTextEdit::textChanged, this, &WindowTemplates::FollowMessage);
  connect(save_, &QAbstractButton::clicked, this, &WindowTemplates::SaveMessage);
}

void WindowTemplates::UseJournal(const std::shared_ptr<sending::SendJournal>& journal, const std::string& unusable) {
  journal_.reset();
  if (!journal) {
    Disable(TemplatesNeedJournalText(unusable));
    return;
  }
  try {
    journal_.emplace(journal->OpenAnother());
  } catch (const sending::JournalError& error) {
    Disable(TemplatesNeedJournalText(error.what()));
    return;
  }
  chooser_->SetReader([this] {
    std::vector<ReloadingComboBox::Item> items;
    for (const sending::SavedTemplate& kept : sending::ContactsDesk(*journal_).Templates()) {
      const QString name = QString::fromStdString(kept.name);
      items.push_back({name, name, QString::fromStdString(kept.text)});
    }
    return items;
  });
  save_->setEnabled(true);
  save_->setToolTip(QString());
}

void WindowTemplates::Disable(const QString& why) {
  chooser_->Disable(why);
  save_->setEnabled(false);
  save_->setToolTip(why);
}

// As a paste over the whole message: the window's length limit, cost and cut warning follow.
void WindowTemplates::Fill(int index) {
  if (index <= 0) return;
  filling_ = true;
  message_.replaceText(chooser_->ChosenPayload());
  filling_ = false;
  filled_ = message_.textAsTyped();
}

// The chooser names a template only while the message is what it made.
void WindowTemplates::FollowMessage() {
  if (!filling_ && !chooser_->ChosenName().isEmpty() && message_.textAsTyped() != filled_) chooser_->Choose({});
}

void WindowTemplates::SaveMessage() {
  if (!journal_) return;
  const QString text = message_.textAsTyped();
  if (text.trimmed().isEmpty()) {
    message_.setFocus();
    dialogs_.ShowMessage(QStringLiteral("متن پيامک را وارد نماييد"));
    return;
  }
  const std::optional<QString> answer = dialogs_.AskText(SaveTemplateCaption(), SaveTemplatePrompt(), QString());
  const QString name = answer.value_or(QString()).trimmed();
  if (name.isEmpty()) return;  // cancelled, or no name given
  try {
    sending::ContactsDesk desk(*journal_);
    if (desk.FindTemplate(name.toStdString())) {
      dialogs_.ShowMessage(TemplateNameTakenText(name));
      return;
    }
    desk.AddTemplate(name.toStdString(), text.toStdString());
  } catch (const std::runtime_error& error) {  // the journal, or a name kept meanwhile
    dialogs_.ShowMessage(QString::fromUtf8(error.what()));
    return;
  }
  chooser_->Reload();
  chooser_->Choose(name);
  filled_ = text;
}
