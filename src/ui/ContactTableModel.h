// The phone book's table: every kept contact on a model, and the filter that finds them as
// people type (ContactSearch's folding of Persian) within the chosen group, both sortable by
// any column.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <smsdesk/ContactSearch.h>
#include <smsdesk/ContactsDesk.h>

class ContactTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Number, Name, Groups, Fields, ColumnCount };

  explicit ContactTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Kept in the order of their numbers.
  void SetContacts(std::vector<smsdesk::sending::Contact> contacts);
  const smsdesk::sending::Contact& ContactAt(int row) const { return contacts_.at(static_cast<std::size_t>(row)); }
  const smsdesk::sending::ContactSearch& Search() const { return search_; }
  // A row's place in the column's order (texts as the reader's language sorts them, numbers
  // as the rows are kept), found once per column: a keystroke that sorts 100,000 rows again
  // then compares whole numbers, not texts through the collator.
  int Rank(int row, int column) const {
    if (column == Number) return row;  // the contacts are kept in the order of their numbers
    const std::vector<int>& ranks = RanksOf(column);
    return ranks[static_cast<std::size_t>(row)];
  }

  // Without hasIndex's two virtual calls: a sort asks for two indexes at every compare.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<smsdesk::sending::Contact> contacts_;
  smsdesk::sending::ContactSearch search_;
  const std::vector<int>& RanksOf(int column) const {
    const std::vector<int>& ranks = ranks_.at(static_cast<std::size_t>(column));
    return ranks.size() == contacts_.size() ? ranks : FindRanks(column);
  }
  const std::vector<int>& FindRanks(int column) const;

  mutable std::array<std::vector<int>, ColumnCount> ranks_;
};

class ContactFilterModel final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit ContactFilterModel(ContactTableModel& contacts, QObject* parent = nullptr);

  // What is typed in the search box: its words, folded once for every row to be asked.
  void SetQuery(const QString& query);
  // Only the contacts of this group; none: every contact.
  void SetGroup(std::optional<std::string> group);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  // By the rows' places in the column's order (ContactTableModel::Rank).
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  ContactTableModel& contacts_;
  std::vector<std::string> terms_;
  std::optional<std::string> group_;
};
