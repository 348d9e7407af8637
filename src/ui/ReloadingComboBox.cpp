#include "ReloadingComboBox.h"

#include <exception>
#include <utility>

namespace {

constexpr int kPayloadRole = Qt::UserRole + 1;

}  // namespace

ReloadingComboBox::ReloadingComboBox(QString none, QWidget* parent) : QComboBox(parent), none_(std::move(none)) {
  // A long name read in does not widen the box, nor the form it sits in.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (!none_.isEmpty()) addItem(none_);
}

void ReloadingComboBox::SetReader(Reader read) {
  read_ = std::move(read);
  setEnabled(true);
  setToolTip(QString());
  Reload();
}

void ReloadingComboBox::Disable(const QString& why) {
  read_ = nullptr;
  setEnabled(false);
  setToolTip(why);
}

void ReloadingComboBox::Reload() {
  if (!read_) return;
  std::vector<Item> items;
  try {
    items = read_();
  } catch (const std::exception& error) {
    setToolTip(QString::fromUtf8(error.what()));
    return;
  }
  setToolTip(QString());
  const QString chosen = ChosenName();
  {
    // Reading the same items again changes no choice, and says nothing.
    const QSignalBlocker quiet(this);
    clear();
    if (!none_.isEmpty()) addItem(none_);
    for (const Item& item : items) {
      addItem(item.text, item.name);
      setItemData(count() - 1, item.payload, kPayloadRole);
    }
    Choose(chosen);
  }
  if (ChosenName() != chosen) emit currentIndexChanged(currentIndex());  // the chosen one is gone
}

bool ReloadingComboBox::Choose(const QString& name) {
  const int at = name.isEmpty() ? -1 : findData(name);
  setCurrentIndex(at >= 0 ? at : (none_.isEmpty() ? -1 : 0));
  return at >= 0;
}

QString ReloadingComboBox::ChosenName() const { return currentData().toString(); }

QString ReloadingComboBox::ChosenPayload() const { return currentData(kPayloadRole).toString(); }

void ReloadingComboBox::showPopup() {
  Reload();
  QComboBox::showPopup();
}
