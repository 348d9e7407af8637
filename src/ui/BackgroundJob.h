// One piece of work at a time on a thread of its own, its end told back on the GUI thread.
// The window's service calls and its campaigns both run on one of these. What comes back is
// queued to the job's owner, the QObject it is a member of, so that it is dropped unread once
// the owner is gone.
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <stop_token>
#include <thread>

class BackgroundJob final {
 public:
  using Work = std::function<void(std::stop_token stop)>;
  // What the work threw, if anything.
  using Done = std::function<void(std::exception_ptr error)>;

  // Declare it as the owner's last member, so that its thread ends before the rest goes.
  explicit BackgroundJob(QObject& owner);
  // Asks the work to stop and waits for it; its Done never runs.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // From Start until just before its Done runs.
  bool Busy() const { return busy_; }

  // Does nothing while other work runs.
  void Start(Work work, Done done);
  // Asks the work in progress to stop; its Done still runs when it ends.
  void Stop();

  // From the work, on its thread: runs on the GUI thread soon, unless the owner is gone.
  void Post(std::function<void()> onGuiThread);

 private:
  QObject& owner_;
  bool busy_ = false;
  Done done_;
  std::jthread worker_;  // last: joined before the rest of this object goes
};
