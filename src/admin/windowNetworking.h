#pragma once
// The networking window: the listening port, the ways of finding other users (UDP broadcast,
// scans of address ranges, service discovery), the server role, sending everything through the
// server, and who may administer this peer ("adminNames", names joined by ";").
//
// Nothing is written while the user works: each edit is collected in `changes`, and OK hands them
// all to the store at once (each key's clients hear of it, the file is saved once); Cancel and the
// close box drop them. Factory Defaults stages the store's defaults the same way, except the
// network pass phrase and the administrators, which stay as they are: a pass phrase reset by
// accident would cut this peer off from its office, and the administrators are a decision, not a
// preference.
//
// One window at a time: whoever opens it keeps it and makes a new one once isClosed says the old
// one has closed (a new one loads the store afresh). The host and the stores must outlive the
// window. Main thread only.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "admin/networkingHost.h"
#include "core/aHash.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "widgets/winStateWindow.h"

namespace quillet {

class hash;

class windowNetworking : public winStateWindow {
 public:
  // Builds the window over `host` and loads it from the networking store; `editScanList` runs
  // the scan address list (the button does nothing without one). The window is not shown.
  windowNetworking(networkingHost& host, scanListEditor editScanList, QWidget* parent = nullptr);

  // Loads the controls and the working copies of the scan list from `h`: the store when the
  // window opens, `changes` after Factory Defaults. Missing keys read as false, 0 or "".
  void setup(hash& h);
  // The scan list button is usable exactly while TCP/IP scanning is checked.
  void buttonEnable();
  // Runs the scan address list over the working copies; a confirmed edit records all three keys.
  void doEditIPscanList();

  // The handlers, as the controls call them.
  void listenPort_txt_TextChange();
  void adminNames_txt_TextChange();
  void useUDPscanning_chk_Action();
  void useIPscanning_chk_Action();
  void editScanList_but_Action();
  void Bonjour_chk_Action();
  void server_chk_Action();
  void directToServer_chk_Action();
  void factory_but_Action();
  void cancel_but_Action();
  void ok_but_Action();

  // After OK, Cancel or the close box.
  bool isClosed() const { return closed; }

  // Reads an administrators entry: names separated by ";", blanks around each and empty pieces
  // dropped. True with `names` joined by ";" when every name follows the user-name rule; false
  // with the first name that does not in `badName`.
  static bool readAdminNames(const QString& text, QString& names, QString& badName);

  // The settings the window has collected since it opened, key to new value.
  aHash changes;
  // Working copies of the scan list settings.
  QString IPscanRangeList;
  int32_t IPscanTimeout = 0;
  int32_t IPscanMaxConn = 0;

  QLabel* port_stxt;
  editFieldUndoableKeyChecker* listenPort_txt;
  QGroupBox* GroupBox2;
  QCheckBox* useUDPscanning_chk;
  QCheckBox* useIPscanning_chk;
  QPushButton* editScanList_but;
  QCheckBox* Bonjour_chk;
  QCheckBox* server_chk;
  QCheckBox* directToServer_chk;
  QLabel* adminNames_stxt;
  editFieldUndoableKeyChecker* adminNames_txt;
  QPushButton* factory_but;
  QPushButton* cancel_but;
  QPushButton* ok_but;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Event_Open();
  void listenPort_txt_Open();
  void adminNames_txt_Open();
  void Bonjour_chk_Open();
  // Records `key` = `value` unless the program is loading the controls.
  void record(const QString& key, const variant& value);

  networkingHost& host;
  scanListEditor editScanList;
  bool inSetup = false;
  bool closed = false;
};

}  // namespace quillet
