// One piece of work at a time on a thread of its own, its end told back on the GUI thread.
// Unlike the window's service calls it holds no input back: a campaign runs for minutes,
// and the windows stay in use meanwhile.
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <stop_token>
#include <thread>

class BackgroundJob final : public QObject {
  Q_OBJECT

 public:
  using Work = std::function<void(std::stop_token stop)>;
  // What the work threw, if anything.
  using Done = std::function<void(std::exception_ptr error)>;

  explicit BackgroundJob(QObject* parent = nullptr);
  // Asks the work to stop and waits for it; its Done never runs.
  ~BackgroundJob() override;

  bool Busy() const { return busy_; }

  // Does nothing while other work runs.
  void Start(Work work, Done done);
  // Asks the work in progress to stop; its Done still runs when it ends.
  void Stop();

  // From the work, on its thread: runs on the GUI thread soon, unless this object is gone.
  void Post(std::function<void()> onGuiThread);

 private:
  bool busy_ = false;
  Done done_;
  std::jthread worker_;  // last: joined before the rest of this object goes
};
