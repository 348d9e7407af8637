// Start-up work deferred past the window's first paint: when it runs, and that it runs
// before the window takes input that comes first.
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

#include "AfterFirstPaint.h"

namespace {

// A window with one box to type in.
struct Window {
  Window() : box(new QLineEdit(&widget)) {
    auto* layout = new QVBoxLayout(&widget);
    layout->addWidget(box);
    widget.resize(200, 100);
  }
  QWidget widget;
  QLineEdit* box;
};

// Notes, as each key reaches the box it watches, how often the work had run by then.
class KeyWatch : public QObject {
 public:
  KeyWatch(const int& runs, std::vector<int>& seen) : runs_(runs), seen_(seen) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) seen_.push_back(runs_);
    return false;
  }

 private:
  const int& runs_;
  std::vector<int>& seen_;
};

// Queues a call of its own at each paint of the widget it watches.
class PaintQueue : public QObject {
 public:
  explicit PaintQueue(bool& ran) : ran_(ran) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { ran_ = true; });
    return false;
  }

 private:
  bool& ran_;
};

}  // namespace

class AfterFirstPaintTest : public QObject {
  Q_OBJECT

 private slots:
  void runsOnceAfterTheFirstPaintAndWhatThePaintQueued() {
    Window window;
    // Something else queued at the paint, as the start-up benchmark's report is.
    bool paintQueueRan = false;
    PaintQueue paintQueue(paintQueueRan);
    window.widget.installEventFilter(&paintQueue);
    int runs = 0;
    bool paintQueueRanBefore = false;
    AfterFirstPaint(window.widget, [&] {
      ++runs;
      paintQueueRanBefore = paintQueueRan;
    });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);  // not shown yet, so not painted

    window.widget.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintQueueRanBefore);

    window.widget.repaint();
    QTest::keyClick(window.box, Qt::Key_A);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
  }

  void inputBeforeThePaintRunsTheWorkFirst() {
    Window window;
    int runs = 0;
    std::vector<int> runsSeenByKeys;
    KeyWatch watch(runs, runsSeenByKeys);
    window.box->installEventFilter(&watch);
    AfterFirstPaint(window.widget, [&] { ++runs; });

    QTest::keyClick(window.box, Qt::Key_A);
    QTest::keyClick(window.box, Qt::Key_B);
    QCOMPARE(runsSeenByKeys, (std::vector<int>{1, 1}));
    QCOMPARE(window.box->text(), QStringLiteral("ab"));  // the input itself still goes through

    window.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
    QTest::qWait(50);
    QCOMPARE(runs, 1);
  }

  void nothingRunsOnceTheWindowIsGone() {
    int runs = 0;
    auto gone = std::make_unique<Window>();
    AfterFirstPaint(gone->widget, [&] { ++runs; });
    gone.reset();

    Window next;
    next.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next.widget));
    QTest::keyClick(next.box, Qt::Key_A);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
  }
};

QTEST_MAIN(AfterFirstPaintTest)
#include "AfterFirstPaintTest.moc"
