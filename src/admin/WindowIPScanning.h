#pragma once
// The dialog that edits one address range of the scan list: its first address, whether it runs
// on to a last number, its port, its comment and whether it is scanned. init shows a range, waits
// for OK or Cancel and, only on OK, writes the entries back into that same range object.
//
// OK checks the entries with the networking checks (core/IPutilities.h): the address must be
// exactly a dotted IPv4 address, the last number 0 to 255 and not below the first address's, the
// port 1024 to 65535; a refused entry gets its alert and the focus, and the dialog stays open.
// A range whose Range box is checked but whose end is left empty is the first address alone. A
// comma cannot be typed or pasted into the comment, because the list's text form separates its
// ranges with commas. Cancel and the close box leave the range untouched. Main thread only.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>

#include "editing/editFieldUndoableKeyChecker.h"

namespace quillet {

class IPscanRange;

class WindowIPScanning : public QDialog {
 public:
  explicit WindowIPScanning(QWidget* parent = nullptr);

  // Shows `range`, runs the dialog modally and returns whether the user confirmed; only then
  // are the range's fields overwritten with the entries.
  bool init(IPscanRange& range);
  // Fills the controls from `range` (the first steps of init).
  void showRange(const IPscanRange& range);

  // The handlers, as the controls call them.
  void ok_but_Action();
  void cancel_but_Action();
  void range_chk_Action();

  QLabel* StaticText1;  // "Address:"
  editFieldUndoableKeyChecker* address_txt;
  editFieldUndoableKeyChecker* rangeEnd_txt;
  editFieldUndoableKeyChecker* comment_txt;
  editFieldUndoableKeyChecker* port_txt;
  QPushButton* ok_but;
  QPushButton* cancel_but;
  QCheckBox* Active_chk;
  QCheckBox* range_chk;
  QLabel* StaticText2;  // "-"
  QLabel* StaticText3;  // "Port:", kept hidden
  QLabel* StaticText4;  // "Comment:"

  bool ok = false;
  // What OK accepted: the first three numbers with their dots, and the fourth number.
  int32_t iPstart = 0;
  QString prefix;

 private:
  // Gives `field` the focus with its whole text selected, for an entry that was refused.
  static void refuse(editFieldUndoableKeyChecker& field);
};

}  // namespace quillet
