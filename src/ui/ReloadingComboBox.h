// A combo box whose items are read again each time its list opens, so that what the phone
// book, another window or smsdesk-cli kept meanwhile is offered; the item chosen stays chosen
// while it is there. Items are known by name: a group's, a template's.
#pragma once

#include <QComboBox>
#include <QString>

#include <functional>
#include <vector>

class ReloadingComboBox final : public QComboBox {
  Q_OBJECT

 public:
  struct Item {
    QString text;     // what the list shows
    QString name;     // what it is known by
    QString payload;  // what goes with it (a template's text)
  };
  // Gives the items, or throws (the journal): the items shown then stay, the tooltip says why.
  using Reader = std::function<std::vector<Item>()>;

  // none, when not empty, is the first item: no name, chosen by default.
  explicit ReloadingComboBox(QString none, QWidget* parent = nullptr);

  // Reads the items now, and again at each opening; enables the box.
  void SetReader(Reader read);
  // Off, with a tooltip saying why, until a reader is set.
  void Disable(const QString& why);
  void Reload();

  // Chooses the item of that name; false (and none chosen) when it is not there.
  bool Choose(const QString& name);
  QString ChosenName() const;
  QString ChosenPayload() const;

 protected:
  void showPopup() override;

 private:
  QString none_;
  Reader read_;
};
