#include "ConnectionPool.h"

#include <vector>

namespace sms {

std::unique_ptr<LiveConnection> ConnectionPool::Take(const std::string& endpoint) {
  std::vector<std::unique_ptr<LiveConnection>> closing;  // closed outside the lock
  std::unique_ptr<LiveConnection> taken;
  {
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (auto kept = idle_.equal_range(endpoint); kept.first != kept.second && !taken;
         kept = idle_.equal_range(endpoint)) {
      const auto newest = std::prev(kept.second);
      std::unique_ptr<LiveConnection>& connection = newest->second.connection;
      const bool usable = now - newest->second.since < idleLimit_ && !connection->tcp.ClosedOrUnasked();
      if (usable) {
        taken = std::move(connection);
      } else {
        closing.push_back(std::move(connection));
      }
      idle_.erase(newest);
    }
  }
  return taken;
}

void ConnectionPool::Keep(const std::string& endpoint, std::unique_ptr<LiveConnection> connection) {
  const std::lock_guard lock(mutex_);
  idle_.emplace(endpoint, Idle{std::move(connection), std::chrono::steady_clock::now()});
}

std::size_t ConnectionPool::IdleCount() const {
  const std::lock_guard lock(mutex_);
  return idle_.size();
}

}  // namespace sms
