#include "BackgroundJob.h"

#include <utility>

BackgroundJob::BackgroundJob(QObject& owner) : owner_(owner) {}

BackgroundJob::~BackgroundJob() {
  done_ = nullptr;
  worker_.request_stop();
}

void BackgroundJob::Start(Work work, Done done) {
  if (busy_) return;
  if (worker_.joinable()) worker_.join();
  busy_ = true;
  done_ = std::move(done);
  worker_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
    std::exception_ptr error;
    try {
      work(std::move(stop));
    } catch (...) {
      error = std::current_exception();
    }
    Post([this, error] {
      worker_.join();
      busy_ = false;
      if (Done done = std::exchange(done_, nullptr)) done(error);
    });
  });
}

void BackgroundJob::Stop() { worker_.request_stop(); }

void BackgroundJob::Post(std::function<void()> onGuiThread) {
  // Queued to the owner, whose member this job is: Qt drops the call unread once the owner
  // is gone, and while the owner lives, so does this job.
  QMetaObject::invokeMethod(&owner_, std::move(onGuiThread), Qt::QueuedConnection);
}
