// The read-only label under the message: its characters, encoding and parts, the
// recipients and the SMS the batch will take, with warnings in their own colour for
// rows that do not look like mobile numbers and for a paste the length limit cut.
#pragma once

#include <QString>
#include <QStringList>

class QLabel;

class MessageCostLabel {
 public:
  explicit MessageCostLabel(QLabel& label);

  void Show(const QString& message, const QStringList& recipients, bool pasteCut,
            int maxLength);

  // What the label says, every warning included, as plain text for a screen reader.
  QString SpokenText() const { return spoken_; }

 private:
  QLabel& label_;
  QString spoken_;
};

