// Runs the window's service calls on a background job, one at a time, so that the window
// keeps repainting while the service answers. While a call runs, the window's controls
// take no clicks or keys, which keeps a second call from starting, and the cursor shows
// that the program is busy. Clicks and keys that came during the call are dropped, not
// queued, up to the moment its result is shown.
#pragma once

#include <QObject>

#include <functional>
#include <stop_token>

#include "BackgroundJob.h"

class QWidget;

class ServiceCallRunner final : public QObject {
  Q_OBJECT

 public:
  // What is left to do on the GUI thread once the work is done.
  using Continuation = std::function<void()>;
  // Runs on the worker; the stop token is set when the call is abandoned. It gives its
  // continuation, which carries what the call gave.
  using Work = std::function<Continuation(std::stop_token stop)>;
  // Runs on the GUI thread once the work is done, with the work's continuation, or one that
  // rethrows what the work threw.
  using Finish = std::function<void(const Continuation& continuation)>;

  explicit ServiceCallRunner(QWidget& window);
  // Abandons a call in progress and waits for its worker, which then ends at once.
  ~ServiceCallRunner() override;

  bool Busy() const { return job_.Busy(); }

  // Does nothing while another call runs.
  void Start(Work work, Finish finish);

  // Asks the call in progress to stop; its Finish never runs.
  void Abandon();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void End(const Continuation& continuation);
  void HoldInput();
  void ReleaseInput();

  QWidget& window_;
  Finish finish_;
  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
