// A text that may change while a box shows it: the detail of a failure box whose verdict is
// still being asked when the box opens.
#pragma once

#include <QObject>
#include <QString>

class LiveText final : public QObject {
  Q_OBJECT

 public:
  explicit LiveText(QString text, QObject* parent = nullptr) : QObject(parent), text_(std::move(text)) {}

  const QString& Text() const { return text_; }
  void SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit changed(text_);
  }

 signals:
  void changed(const QString& text);

 private:
  QString text_;
};
