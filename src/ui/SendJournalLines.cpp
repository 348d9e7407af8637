// The texts use Arabic Yeh (U+064A) and Keheh (U+06A9), as the window's other texts do.
#include "SendJournalLines.h"

namespace {

using smsdesk::sending::BatchState;
using smsdesk::sending::Finding;

QString Outcome(const Finding& finding) {
  switch (finding.state) {
    case BatchState::Accepted:
      return QStringLiteral("ارسال شده است، SmsId = ") + QString::number(*finding.batchId);
    case BatchState::NotSent:
      return QStringLiteral("ارسال نشده است و ارسال دوباره بي خطر است");
    default:
      return QStringLiteral(
          "هنوز معلوم نيست که ارسال شده است يا نه؛ آن را دوباره ارسال نکنيد و کمي بعد با ارسال "
          "بعدي يا smsdesk-cli history --settle دوباره بپرسيد");
  }
}

}  // namespace

QString CheckedSendLine(const Finding& finding) {
  return QStringLiteral("پاسخ سرويس دهنده نرسيد؛ بنا بر فهرست پيامهاي ارسالي، پيامک ") +
         Outcome(finding);
}

QString CheckedSendLine(const smsdesk::sending::SendOutcome& settled) {
  using smsdesk::sending::Verdict;
  Finding finding{BatchState::Unknown, settled.batchId, settled.detail};
  if (settled.verdict == Verdict::Accepted) finding.state = BatchState::Accepted;
  if (settled.verdict == Verdict::NotSent) finding.state = BatchState::NotSent;
  return CheckedSendLine(finding);
}

QString EarlierBatchLine(const smsdesk::sending::JournalBatch& batch, const Finding& finding) {
  return QStringLiteral("ارسال پيشين (رديف ") + QString::number(batch.row) +
         QStringLiteral(" دفتر ارسال): پيامک ") + Outcome(finding);
}

QString UnsettledAtStartLine(std::size_t count) {
  return QString::number(count) +
         QStringLiteral(" ارسال پيشين نامعلوم مانده است (پنجره پيش از پايان بررسي بسته شد)؛ "
                        "با ارسال بعدي از همين حساب از سرويس دهنده پرسيده مي شود");
}

QString NotJournalledLine(const std::string& detail) {
  return QStringLiteral("هشدار: اين ارسال در دفتر ارسال ثبت نشد (") +
         QString::fromStdString(detail) + QStringLiteral(")");
}
