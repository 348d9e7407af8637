#include "ServiceCallRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <exception>
#include <memory>
#include <utility>

#include "UserInput.h"

ServiceCallRunner::ServiceCallRunner(QWidget& window) : window_(window) {}

ServiceCallRunner::~ServiceCallRunner() {
  // The job, going next, stops the call and waits for it.
  if (job_.Busy()) ReleaseInput();
}

void ServiceCallRunner::Start(Work work, Finish finish) {
  if (job_.Busy()) return;
  finish_ = std::move(finish);
  HoldInput();
  auto continuation = std::make_shared<Continuation>();
  job_.Start(
      [work = std::move(work), continuation](std::stop_token stop) { *continuation = work(std::move(stop)); },
      [this, continuation](std::exception_ptr error) {
        if (error) *continuation = [error] { std::rethrow_exception(error); };
        End(*continuation);
      });
}

void ServiceCallRunner::Abandon() {
  job_.Stop();
  finish_ = nullptr;
}

void ServiceCallRunner::End(const Continuation& continuation) {
  // Not busy, and the boxes the finish may show take clicks and keys with the usual cursor;
  // but the window's controls take none until its result is shown.
  QGuiApplication::restoreOverrideCursor();
  if (Finish finish = std::exchange(finish_, nullptr)) finish(continuation);
  // Input that came while the call ran but still waits in the queue goes too: a second
  // Enter pressed on SendSMS must not send the batch again once the first has answered.
  QCoreApplication::processEvents();
  if (!job_.Busy()) QCoreApplication::instance()->removeEventFilter(this);
}

void ServiceCallRunner::HoldInput() {
  QCoreApplication::instance()->installEventFilter(this);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void ServiceCallRunner::ReleaseInput() {
  QCoreApplication::instance()->removeEventFilter(this);
  QGuiApplication::restoreOverrideCursor();
}

bool ServiceCallRunner::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application sees the events of all its GUI-thread objects. Only widgets inside
  // this window are held back; a message box is a window of its own, so isAncestorOf is false for
  // it and it can still be answered.
  if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  return widget == &window_ || window_.isAncestorOf(widget);
}
