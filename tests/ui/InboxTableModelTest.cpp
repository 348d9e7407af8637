// The inbox table's rows: times as the window writes them and sorted by the moment, not the
// text; unread rows in bold and said so.
#include <QFont>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTest>

#include <chrono>
#include <vector>

#include <smsdesk/InboxDesk.h>

#include "InboxTableModel.h"

namespace {

namespace sending = smsdesk::sending;

sending::ReceivedMessage Message(std::int32_t id, const char* from, std::chrono::sys_days day,
                                 std::chrono::hours hour, bool read) {
  sending::ReceivedMessage message;
  message.messageId = id;
  message.from = from;
  message.text = "پیام";
  message.receivedUtc = sending::UtcTime(day + hour);
  message.read = read;
  return message;
}

QString Plain(QString text) { return text.remove(QChar(0x2066)).remove(QChar(0x2069)); }

}  // namespace

class InboxTableModelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran)); }

  void receivedTimesSortByTheMomentWhateverTheirText() {
    using namespace std::chrono;
    InboxTableModel model;
    // Azar (the ninth Solar Hijri month) before Dey (the tenth), and a morning before an evening.
    model.Show({Message(1, "09120000001", sys_days(2027y / January / 3), hours(18), true),
                Message(2, "09120000002", sys_days(2026y / December / 1), hours(6), false),
                Message(3, "09120000003", sys_days(2027y / January / 3), hours(5), true)});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.setSortRole(InboxTableModel::kSortRole);
    sorted.sort(InboxTableModel::kReceived, Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row) {
      order << Plain(sorted.index(row, InboxTableModel::kFrom).data().toString());
    }
    QCOMPARE(order, (QStringList{"09120000002", "09120000003", "09120000001"}));
    // Written in the Solar Hijri calendar, as the window writes times under Persian.
    const QString written = Plain(sorted.index(0, InboxTableModel::kReceived).data().toString());
    QVERIFY2(written.startsWith(QStringLiteral("1405/")), qPrintable(written));
  }

  void unreadRowsAreBoldInEveryColumnAndSaySo() {
    using namespace std::chrono;
    InboxTableModel model;
    model.Show({Message(1, "09120000001", sys_days(2027y / January / 3), hours(8), false),
                Message(2, "09120000002", sys_days(2027y / January / 3), hours(9), true)});
    for (int column = 0; column < InboxTableModel::kColumnCount; ++column) {
      QVERIFY(model.index(0, column).data(Qt::FontRole).value<QFont>().bold());
      QVERIFY(!model.index(1, column).data(Qt::FontRole).value<QFont>().bold());
    }
    QCOMPARE(model.index(0, InboxTableModel::kState).data().toString(), QStringLiteral("خوانده‌نشده"));
    QCOMPARE(model.index(1, InboxTableModel::kState).data().toString(), QStringLiteral("خوانده‌شده"));
    QCOMPARE(model.RowOf(2), 1);
    QCOMPARE(model.RowOf(7), -1);
  }
};

QTEST_MAIN(InboxTableModelTest)
#include "InboxTableModelTest.moc"
