#pragma once
// The dialog that edits what a network scan tries: the list of address ranges (as the setting
// "IPscanningRangeList" keeps them: range texts joined by ","), the connection time-out in seconds
// and how many addresses are tried at once. It stores nothing: init hands the three values in
// and, only when the user pressed OK, back out; the caller keeps them with its own pending
// changes.
//
// The rows show the ranges in the order of the text, and OK writes them back in the order shown,
// so a list survives an OK unchanged. Every row owns its range: two rows with the same addresses
// (say, differing only in port) stay two rows, and editing, deleting or writing one never touches
// the other. Only New, given the addresses of a row already shown, replaces that row's range
// instead of adding a second row. An entry of the text that is no range is left out. The
// connection limit is held to 1 to 255 and the time-out to at least 1 second: OK stays disabled
// while either field holds anything else. Main thread only.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "editing/editFieldUndoableKeyChecker.h"

namespace quillet {

class IPscanRange;
class scanWindowsHost;

class WindowIPScanningList : public QDialog {
 public:
  // The three values' bounds.
  static constexpr int32_t lowestMaxConnections = 1;
  static constexpr int32_t highestMaxConnections = 255;
  static constexpr int32_t lowestTimeout = 1;

  // Runs the dialog over the three values, with `parent` as its parent window; true when the
  // user pressed OK, and only then are the three arguments given the values entered.
  static bool init(QWidget* parent, QString& rangeList, int32_t& timeout, int32_t& maxConnections);
  // The running program, which New asks for the stored listening port and the own address. Not
  // owned; null (the default) proposes 192.168.1.1 on port 3484.
  static void setHost(scanWindowsHost* host);

  explicit WindowIPScanningList(QWidget* parent = nullptr);
  ~WindowIPScanningList() override;

  // Fills the window from the three values, shows it modally and, on OK, writes them back.
  bool run(QString& rangeList, int32_t& timeout, int32_t& maxConnections);
  // Fills the rows and the number fields from the three values (the first steps of run).
  void fill(const QString& rangeList, int32_t timeout, int32_t maxConnections);

  // The address text of a range: "192.168.1.1-254", or "192.168.1.7" for one address.
  static QString makeAddress(const IPscanRange& range);

  void buttonEnabled();
  // Edits the range of `row` in the range dialog; nothing for a row that is not there.
  void edit(int row);
  // Shows `range` in `row`: its box, its address text, its comment.
  void setRowValues(const IPscanRange& range, int row);

  // The handlers, as the controls call them.
  void new_but_Action();
  void edit_but_Action();
  void delete_but_Action();
  void ranges_DoubleClick();
  void ok_but_Action();
  void cancel_but_Action();

  // The range of `row` as it stands, its box included; null for no such row.
  std::shared_ptr<IPscanRange> rangeOfRow(int row) const;
  // The selected row, -1 for none.
  int selectedRow() const;

  QPushButton* new_but;
  QPushButton* edit_but;
  QPushButton* delete_but;
  QTreeWidget* ranges;
  QPushButton* ok_but;
  QPushButton* cancel_but;
  QLabel* StaticText3;  // labels timeout
  QLabel* StaticText1;  // labels maxConnections
  editFieldUndoableKeyChecker* maxConnections;
  editFieldUndoableKeyChecker* timeout;

  bool ok = false;

 private:
  int addRow(std::shared_ptr<IPscanRange> range);
  // The value of a number field when it lies in [lowest, highest], else nothing.
  static bool readNumber(const editFieldUndoableKeyChecker& field, int32_t lowest, int32_t highest,
                         int32_t& value);

  // The range of each row, in row order.
  std::vector<std::shared_ptr<IPscanRange>> rows;
};

}  // namespace quillet
