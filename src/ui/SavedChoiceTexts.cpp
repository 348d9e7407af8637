#include "SavedChoiceTexts.h"

QString NoTemplateText() { return QStringLiteral("بدون الگو"); }

QString NoExceptGroupText() { return QStringLiteral("هیچ"); }

QString GroupItemText(const QString& name, std::size_t members) {
  return QStringLiteral("%1 (%2 مخاطب)").arg(name).arg(members);
}

QString ChooseGroupText() { return QStringLiteral("گروهی از دفترچه تلفن را برگزینید"); }

QString NoGroupsText() {
  return QStringLiteral("دفترچه تلفن گروهی ندارد؛ مخاطبان را با «دفترچه تلفن…» در گروهی درون‌ریزی کنید");
}

QString TemplatesNeedJournalText(const std::string& detail) {
  QString text = QStringLiteral("الگوهای پیام در دفتر ارسال نگه داشته می‌شوند و بی آن ممکن نیستند");
  if (!detail.empty()) text += QStringLiteral(":\n") + QString::fromStdString(detail);
  return text;
}

QString SaveTemplateCaption() { return QStringLiteral("ذخیره به‌عنوان الگو"); }

QString SaveTemplatePrompt() { return QStringLiteral("نام الگو"); }

QString TemplateNameTakenText(const QString& name) {
  return QStringLiteral("الگویی به نام «%1» هست؛ نامی دیگر برگزینید").arg(name);
}

const QList<AccessibleText>& WindowTemplateAccessibleTexts() {
  static const QList<AccessibleText> texts{
      {"cbxMessageTemplate", QStringLiteral("الگوی پیام"),
       QStringLiteral("متن نگه‌داشته‌ای که جای متن پیامک را می‌گیرد و می‌توان آن را ویرایش کرد")},
      {"btnSaveTemplate", QStringLiteral("ذخیره به‌عنوان الگو"),
       QStringLiteral("متن پیامک را با نامی که می‌پرسد نگه می‌دارد")},
  };
  return texts;
}
