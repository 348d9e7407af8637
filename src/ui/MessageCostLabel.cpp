#include "MessageCostLabel.h"

#include <QLabel>

#include <algorithm>

#include "FixedColours.h"
#include "HintTexts.h"
#include "MessageParts.h"
#include "RecipientList.h"

namespace {

constexpr char16_t kSeparator[] = u" · ";
// The most recipients the service takes in one batch.
constexpr int kBatchRecipientLimit = 100;

struct CostLines {
  QString figures;
  QStringList warnings;  // the weightiest first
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
  if (wrongRows > 0) lines.warnings << WrongRowsHint(static_cast<int>(wrongRows));
  if (recipients.size() > kBatchRecipientLimit) {
    lines.warnings << OverBatchLimitHint(kBatchRecipientLimit);
  }
  if (pasteCut) lines.warnings << PasteCutHint(maxLength);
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
  // The label has room for one line of warnings: the lightest give way, and the
  // tooltip holds them all.
  const QString separator = QString::fromUtf16(kSeparator);
  QStringList shown = lines.warnings;
  while (shown.size() > 1 &&
         label_.fontMetrics().horizontalAdvance(shown.join(separator)) > label_.contentsRect().width()) {
    shown.removeLast();
  }
  QString html = QStringLiteral("<div dir=\"rtl\">") + lines.figures.toHtmlEscaped();
  if (!shown.isEmpty()) {
    html += QStringLiteral("<br><span style=\"color:%1\">%2</span>")
                .arg(WarningColourOn(label_.palette().color(QPalette::Window)).name(),
                     shown.join(separator).toHtmlEscaped());
  }
  label_.setText(html + QStringLiteral("</div>"));
  label_.setToolTip(lines.warnings.join(u'\n'));
  spoken_ = (QStringList{lines.figures} + lines.warnings).join(QStringLiteral(". "));
}
