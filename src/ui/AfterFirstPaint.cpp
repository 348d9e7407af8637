#include "AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

#include "UserInput.h"

namespace {

constexpr QEvent::Type kRunEvent = QEvent::User;

// Owned by the window; watches the whole application, since input goes to whichever
// control has the focus.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget& window, std::function<void()> work)
      : QObject(&window), window_(window), work_(std::move(work)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && !queued_) {
      queued_ = true;
      // Low priority: what was queued during the paint goes first.
      QCoreApplication::postEvent(this, new QEvent(kRunEvent), Qt::LowEventPriority);
    } else if (IsUserInput(event->type())) {
      Run();
    }
    return false;
  }

  bool event(QEvent* event) override {
    if (event->type() != kRunEvent) return QObject::event(event);
    Run();
    return true;
  }

 private:
  void Run() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (std::function<void()> work = std::exchange(work_, nullptr)) work();
  }

  QWidget& window_;
  std::function<void()> work_;
  bool queued_ = false;
};

}  // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> work) {
  new FirstPaintWatch(window, std::move(work));
}
