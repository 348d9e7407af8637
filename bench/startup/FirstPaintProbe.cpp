#include "FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace bench {
namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

long CpuMicroseconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return used.tv_sec * 1000000L + used.tv_nsec / 1000;
}

// The paint event reaches the filter before the widget paints; the report waits for the
// event loop's next turn, after the painted frame is flushed.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget& window) : window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        std::printf("%ld %ld\n", CpuMicroseconds(), ResidentKilobytes());
        std::fflush(stdout);
        std::_Exit(0);  // the teardown is not part of the start
      });
    }
    return false;
  }

 private:
  QWidget& window_;
  bool seen_ = false;
};

}  // namespace

void ReportFirstPaint(QWidget& window) {
  auto* watch = new PaintWatch(window);
  watch->setParent(QCoreApplication::instance());
  window.installEventFilter(watch);
}

}  // namespace bench
