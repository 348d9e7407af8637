#include "MessageCostLabel.h"

#include <QLabel>

#include <algorithm>

#include "FixedColours.h"
#include "HintTexts.h"
#include "MessageParts.h"
#include "RecipientList.h"

namespace {

constexpr char16_t kSeparator[] = u" · ";

struct CostLines {
  QString figures;
  QString warnings;  // empty when there is nothing to warn about
};

CostLines LinesFor(const QString& message, const QStringList& recipients, bool pasteCut,
                   int maxLength) {
  const sms::MessageParts parts = sms::CountMessageParts(message.toStdString());
  const auto wrongRows = std::count_if(recipients.begin(), recipients.end(), [](const QString& row) {
    return sms::CheckRecipient(row.toStdString()) != sms::RecipientProblem::None;
  });

  const QString separator = QString::fromUtf16(kSeparator);
  CostLines lines;
  lines.figures = CharactersHint(parts.characters) + separator + EncodingHint(parts.encoding) +
                  separator + CostHint(parts.parts, static_cast<int>(recipients.size()));
  QStringList warnings;
  if (wrongRows > 0) warnings << WrongRowsHint(static_cast<int>(wrongRows));
  if (pasteCut) warnings << PasteCutHint(maxLength);
  lines.warnings = warnings.join(separator);
  return lines;
}

}  // namespace

MessageCostLabel::MessageCostLabel(QLabel& label) : label_(label) {
  label_.setTextFormat(Qt::RichText);
  label_.setWordWrap(true);
  label_.setFocusPolicy(Qt::NoFocus);
  label_.setTextInteractionFlags(Qt::NoTextInteraction);
  label_.setLayoutDirection(Qt::RightToLeft);
  // Absolute: in a right-to-left layout a plain AlignRight would mean the left edge.
  label_.setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
}

void MessageCostLabel::Show(const QString& message, const QStringList& recipients,
                            bool pasteCut, int maxLength) {
  const CostLines lines = LinesFor(message, recipients, pasteCut, maxLength);
  QString html = QStringLiteral("<div dir=\"rtl\">") + lines.figures.toHtmlEscaped();
  if (!lines.warnings.isEmpty()) {
    html += QStringLiteral("<br><span style=\"color:%1\">%2</span>")
                .arg(WarningColourOn(label_.palette().color(QPalette::Window)).name(),
                     lines.warnings.toHtmlEscaped());
  }
  label_.setText(html + QStringLiteral("</div>"));
}
