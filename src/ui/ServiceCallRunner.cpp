#include "ServiceCallRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <exception>
#include <utility>

namespace {

// The input that could start something; paint, hover and close events still pass.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

ServiceCallRunner::ServiceCallRunner(QWidget& window) : window_(window) {}

ServiceCallRunner::~ServiceCallRunner() {
  Abandon();
  if (worker_.joinable()) worker_.join();
  SetBusy(false);
}

bool ServiceCallRunner::Busy() const { return busy_; }

void ServiceCallRunner::Start(Work work, Finish finish) {
  if (busy_) return;
  if (worker_.joinable()) worker_.join();  // an abandoned call that has already ended
  finish_ = std::move(finish);
  SetBusy(true);
  worker_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
    Continuation continuation;
    try {
      continuation = work(stop);
    } catch (...) {
      continuation = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    // Queued to this object: dropped unread if the window is gone by then.
    QMetaObject::invokeMethod(
        this, [this, continuation = std::move(continuation)] { End(continuation); },
        Qt::QueuedConnection);
  });
}

void ServiceCallRunner::Abandon() {
  if (!worker_.joinable()) return;
  worker_.request_stop();
  finish_ = nullptr;
}

void ServiceCallRunner::End(const Continuation& continuation) {
  worker_.join();
  // Not busy, and the boxes the finish may show take clicks and keys with the usual cursor;
  // but the window's controls take none until its result is shown.
  busy_ = false;
  QGuiApplication::restoreOverrideCursor();
  if (Finish finish = std::exchange(finish_, nullptr)) finish(continuation);
  // Input that came while the call ran but still waits in the queue goes too: a second
  // Enter pressed on SendSMS must not send the batch again once the first has answered.
  QCoreApplication::processEvents();
  if (!busy_) QCoreApplication::instance()->removeEventFilter(this);
}

void ServiceCallRunner::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QCoreApplication::instance()->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QCoreApplication::instance()->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
  }
}

bool ServiceCallRunner::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  return widget == &window_ || window_.isAncestorOf(widget);
}
