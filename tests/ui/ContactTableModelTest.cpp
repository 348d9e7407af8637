// The phone book's models without the dialog: the filter's rows in the order of the sorted
// column (ties kept in the order of their numbers), the same after a group or a query changes
// what is shown, and the order found again when the contacts are replaced.
#include <QTest>

#include "ContactTableModel.h"

using smsdesk::sending::Contact;

namespace {

Contact Person(std::string number, std::string name, std::string group) {
  Contact contact;
  contact.number = std::move(number);
  contact.name = std::move(name);
  contact.groups = {std::move(group)};
  return contact;
}

// Given out of order: the model keeps them by number.
std::vector<Contact> People() {
  return {Person("09120000005", "مریم", "vip"),  Person("09120000002", "علی", "customers"),
          Person("09120000004", "رضا", "vip"),   Person("09120000001", "مریم", "customers"),
          Person("09120000003", "علی", "vip"),   Person("09120000006", "Sara", "customers")};
}

QStringList Column(const ContactFilterModel& filter, int column) {
  QStringList shown;
  for (int row = 0; row < filter.rowCount(); ++row) shown << filter.index(row, column).data().toString();
  return shown;
}

}  // namespace

class ContactTableModelTest : public QObject {
  Q_OBJECT

 private slots:
  void sortsByNameWithTiesInTheOrderOfTheirNumbers() {
    ContactTableModel contacts;
    contacts.SetContacts(People());
    ContactFilterModel filter(contacts);
    filter.sort(ContactTableModel::Name, Qt::AscendingOrder);
    // Latin before Persian as the collator orders them; equal names by number.
    QCOMPARE(Column(filter, ContactTableModel::Number),
             (QStringList{"09120000006", "09120000004", "09120000002", "09120000003", "09120000001", "09120000005"}));
    filter.sort(ContactTableModel::Name, Qt::DescendingOrder);
    QCOMPARE(Column(filter, ContactTableModel::Name), (QStringList{"مریم", "مریم", "علی", "علی", "رضا", "Sara"}));
    filter.sort(ContactTableModel::Number, Qt::DescendingOrder);
    QCOMPARE(Column(filter, ContactTableModel::Number),
             (QStringList{"09120000006", "09120000005", "09120000004", "09120000003", "09120000002", "09120000001"}));
  }

  void keepsTheOrderWhenAGroupOrAQueryChangesWhatIsShown() {
    ContactTableModel contacts;
    contacts.SetContacts(People());
    ContactFilterModel filter(contacts);
    filter.sort(ContactTableModel::Name, Qt::AscendingOrder);
    filter.SetGroup("vip");
    QCOMPARE(Column(filter, ContactTableModel::Number), (QStringList{"09120000004", "09120000003", "09120000005"}));
    filter.SetQuery(QStringLiteral("علي"));  // an Arabic yeh finds the Persian name
    QCOMPARE(Column(filter, ContactTableModel::Number), QStringList{"09120000003"});
    filter.SetGroup(std::nullopt);
    QCOMPARE(Column(filter, ContactTableModel::Number), (QStringList{"09120000002", "09120000003"}));
    filter.SetQuery({});
    QCOMPARE(filter.rowCount(), 6);
    QCOMPARE(Column(filter, ContactTableModel::Name).first(), QStringLiteral("Sara"));
  }

  void findsTheOrderAgainForNewContacts() {
    ContactTableModel contacts;
    contacts.SetContacts(People());
    ContactFilterModel filter(contacts);
    filter.sort(ContactTableModel::Name, Qt::AscendingOrder);
    QCOMPARE(Column(filter, ContactTableModel::Name).first(), QStringLiteral("Sara"));
    // As many contacts as before, other names: an order kept from the old ones would be wrong.
    std::vector<Contact> renamed = People();
    const char* const names[] = {"زهرا", "بهرام", "آرش", "یاسمن", "Bob", "Ali"};
    for (std::size_t at = 0; at < renamed.size(); ++at) renamed[at].name = names[at];
    contacts.SetContacts(renamed);
    filter.sort(ContactTableModel::Name, Qt::AscendingOrder);
    QCOMPARE(Column(filter, ContactTableModel::Name), (QStringList{"Ali", "Bob", "آرش", "بهرام", "زهرا", "یاسمن"}));
  }

  void givesNoIndexOutsideTheTable() {
    ContactTableModel contacts;
    contacts.SetContacts(People());
    QVERIFY(contacts.index(5, ContactTableModel::Fields).isValid());
    for (const auto& [row, column] : {std::pair{6, 0}, std::pair{-1, 0}, std::pair{0, -1},
                                      std::pair{0, int{ContactTableModel::ColumnCount}}}) {
      QVERIFY2(!contacts.index(row, column).isValid(), qPrintable(QStringLiteral("%1, %2").arg(row).arg(column)));
    }
    QVERIFY(!contacts.index(0, 0, contacts.index(0, 0)).isValid());  // a table: no row has children
  }
};

QTEST_GUILESS_MAIN(ContactTableModelTest)
#include "ContactTableModelTest.moc"
