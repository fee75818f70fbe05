/*
 * Edits the networking settings through a staged set of changes. Event_Open fills the controls
 * from the store by way of setup; after that the handlers pass the user's edits to record, which
 * puts them into `changes`. Factory Defaults replaces the staged set and runs setup on it, so the
 * same code shows both sources. OK checks the port and any edited administrators, then applies the
 * set in one call; closing in another way drops it. inSetup must be true while code fills the
 * controls, or loaded values would be staged as edits.
 */
#include "admin/windowNetworking.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>

#include "core/IPutilities.h"
#include "core/SystemAlerts.h"
#include "core/ZQnetworking.h"
#include "core/betaStuff.h"
#include "core/nameRules.h"
#include "core/stringUtilities.h"
#include "core/ui/IPutilitiesAlerts.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

const QString kListenPort = QStringLiteral("listenPort");
const QString kAdminNames = QStringLiteral("adminNames");

// What a user name may hold (the name rule), and the separator of the list.
const QString kAdminCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,. '-;");

QCheckBox* checkBox(const char* caption, const char* name) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// Auto-default would let a focused button such as Cancel answer Return itself; in this window that
// key belongs to OK.
QPushButton* pushButton(const char* caption, const char* name) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// With no wrapping and no scroll bars the text edit looks like a single line. The characters it
// takes are set later, by init in the two _Open methods.
editFieldUndoableKeyChecker* oneLineField(const char* name) {
  auto* field = new editFieldUndoableKeyChecker;
  field->setObjectName(QString::fromLatin1(name));
  field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->setLineWrapMode(QTextEdit::NoWrap);
  return field;
}

}  // namespace

windowNetworking::windowNetworking(networkingHost& host, scanListEditor editScanList,
                                   QWidget* parent)
    : winStateWindow(parent), host(host), editScanList(std::move(editScanList)) {
  setWindowTitle(QStringLiteral("Networking"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint);
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  port_stxt = new QLabel(QStringLiteral("Listen for connections on port:"));
  port_stxt->setObjectName(QStringLiteral("port_stxt"));
  listenPort_txt = oneLineField("listenPort_txt");
  GroupBox2 = new QGroupBox(QStringLiteral("Search for users with:"));
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  useUDPscanning_chk = checkBox("UDP broadcast on the local subnet", "useUDPscanning_chk");
  useIPscanning_chk = checkBox("TCP/IP scanning", "useIPscanning_chk");
  editScanList_but = pushButton("Edit Scan List...", "editScanList_but");
  Bonjour_chk = checkBox("Bonjour", "Bonjour_chk");
  server_chk = checkBox("Volunteer this computer as a server", "server_chk");
  directToServer_chk = checkBox("Send all mail directly to server", "directToServer_chk");
  adminNames_stxt = new QLabel(QStringLiteral("Administrators (names separated by \";\"):"));
  adminNames_stxt->setObjectName(QStringLiteral("adminNames_stxt"));
  adminNames_txt = oneLineField("adminNames_txt");
  factory_but = pushButton("Factory Defaults", "factory_but");
  cancel_but = pushButton("Cancel", "cancel_but");
  ok_but = pushButton("OK", "ok_but");
  ok_but->setDefault(true);

  // The group box first: it lies under the four controls it frames.
  using L = anchorLayout;
  constexpr int across = L::lockLeft | L::lockRight | L::lockTop;
  constexpr int right = L::lockRight | L::lockTop;
  auto* layout = new anchorLayout(this, QSize(332, 298));
  layout->add(GroupBox2, {20, 44, 292, 108}, across);
  layout->add(port_stxt, {20, 15, 196, 16});
  layout->add(listenPort_txt, {222, 12, 90, 22}, right);
  layout->add(useUDPscanning_chk, {32, 68, 270, 18}, across);
  layout->add(useIPscanning_chk, {32, 94, 140, 18});
  layout->add(editScanList_but, {180, 90, 120, 24}, right);
  layout->add(Bonjour_chk, {32, 120, 270, 18}, across);
  layout->add(server_chk, {20, 162, 292, 18}, across);
  layout->add(directToServer_chk, {20, 186, 292, 18}, across);
  layout->add(adminNames_stxt, {20, 214, 292, 16}, across);
  layout->add(adminNames_txt, {20, 232, 292, 22}, across);
  layout->add(factory_but, {20, 264, 120, 24});
  layout->add(cancel_but, {162, 264, 70, 24}, right);
  layout->add(ok_but, {242, 264, 70, 24}, right);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  QWidget* order[] = {
      listenPort_txt, useUDPscanning_chk, useIPscanning_chk, editScanList_but, Bonjour_chk,
      server_chk,     directToServer_chk, adminNames_txt,    factory_but,      cancel_but,
      ok_but};
  // Qt links the tab order pair by pair, so the pairs must run in sequence: eleven controls take
  // ten calls. The order is the array's, not that of the layout, where the group box comes first.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // These run before the signals are connected and before Event_Open loads any text, so the fields
  // know their permitted characters by then.
  listenPort_txt_Open();
  adminNames_txt_Open();
  Bonjour_chk_Open();

  connect(listenPort_txt, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { listenPort_txt_TextChange(); }));
  connect(adminNames_txt, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { adminNames_txt_TextChange(); }));
  // Every change of a box, by the user or by loading, reaches its handler; the handlers record
  // only the user's.
  connect(useUDPscanning_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { useUDPscanning_chk_Action(); }));
  connect(useIPscanning_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { useIPscanning_chk_Action(); }));
  connect(Bonjour_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { Bonjour_chk_Action(); }));
  connect(server_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { server_chk_Action(); }));
  connect(directToServer_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { directToServer_chk_Action(); }));
  connect(editScanList_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { editScanList_but_Action(); }));
  connect(factory_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { factory_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  // A document window has no default button of its own: Escape cancels as in a dialog, and
  // Return and Enter confirm, also from the fields, whose filters would refuse them.
  listenPort_txt->installEventFilter(this);
  adminNames_txt->installEventFilter(this);
  // animateClick shows the button pressed and sends clicked a moment later, so Escape takes the
  // same path as a click on Cancel.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cancel_but,
          &QPushButton::animateClick);

  // The place is kept, never the size: the window is as large as its controls need.
  ignoreSize = true;
  visibleByDesign = false;
  Constructor(host.winStates(), QStringLiteral("networking"));
  Event_Open();
}

void windowNetworking::listenPort_txt_Open() { listenPort_txt->init(false, "0123456789"); }

// The separator is among the permitted characters, so a whole list can be typed; whether its names
// are valid is settled at OK.
void windowNetworking::adminNames_txt_Open() { adminNames_txt->init(false, kAdminCharacters); }

void windowNetworking::Bonjour_chk_Open() {
  // Nothing turns it on again while the window is open; its state still loads and records.
  if (host.noBonjour()) Bonjour_chk->setEnabled(false);
}

void windowNetworking::Event_Open() {
  changes.clear();
  ZQnetworking& store = host.networking();
  setup(store);
  // The administrators are loaded once: Factory Defaults leaves them as they are.
  inSetup = true;
  // Without inSetup this would stage the names, and OK would check and write back a list nobody
  // had edited.
  adminNames_txt->setText(store.get(kAdminNames).toString());
  inSetup = false;
  listenPort_txt->setFocus();
}

// `h` is the store when the window opens and `changes` after Factory Defaults. In the second case
// the handlers run while `changes` is being read, and inSetup keeps record from writing into it.
void windowNetworking::setup(hash& h) {
  inSetup = true;
  listenPort_txt->setText(stringUtilities::doubleToString(h.get(kListenPort).toDouble()));
  listenPort_txt->selectAll();
  server_chk->setChecked(false);
  // A computer that already volunteers keeps the box enabled, so that the user can turn it off
  // even with another server in the subnet. The host is asked just when the setting is off.
  if (h.get(QStringLiteral("server")).toBool()) {
    server_chk->setEnabled(true);
    server_chk->setChecked(true);
  } else {
    server_chk->setEnabled(!host.serverInMySubnet());
  }
  directToServer_chk->setChecked(h.get(QStringLiteral("directToServer")).toBool());
  useUDPscanning_chk->setChecked(h.get(QStringLiteral("useUDPscan")).toBool());
  Bonjour_chk->setChecked(h.get(QStringLiteral("useBonjour")).toBool());
  // This must stay under inSetup: IPscanRangeList still holds its former value here, and an empty
  // one would make the handler open the list editor in the middle of loading.
  useIPscanning_chk->setChecked(h.get(QStringLiteral("IPscanningActive")).toBool());
  inSetup = false;
  IPscanRangeList = h.get(QStringLiteral("IPscanningRangeList")).toString();
  IPscanTimeout = h.get(QStringLiteral("IPscanningTimeout")).toInt();
  IPscanMaxConn = h.get(QStringLiteral("IPscanningMaxConnections")).toInt();
  // A box set to the state it had already raised no handler: the rules are applied here too.
  directToServer_chk->setEnabled(!server_chk->isChecked());
  buttonEnable();
}

void windowNetworking::buttonEnable() {
  editScanList_but->setEnabled(useIPscanning_chk->isChecked());
}

// Staging is by key, so typing 8, 80, 808 leaves one listenPort entry with the last number. A box
// ticked and unticked again stays staged, with the value it ended on.
void windowNetworking::record(const QString& key, const variant& value) {
  if (!inSetup) changes.set(key, value);
}

void windowNetworking::listenPort_txt_TextChange() {
  // The digits as a number, however many: the check at OK refuses what is no port.
  record(kListenPort, listenPort_txt->text().toDouble());
}

// The text is staged as typed; ok_but_Action splits and tidies it.
void windowNetworking::adminNames_txt_TextChange() { record(kAdminNames, adminNames_txt->text()); }

void windowNetworking::useUDPscanning_chk_Action() {
  record(QStringLiteral("useUDPscan"), useUDPscanning_chk->isChecked());
}

// Runs during loading as well, when it neither records nor opens the editor but still sets the
// Edit button. The box stays ticked whether or not the user confirms the list.
void windowNetworking::useIPscanning_chk_Action() {
  record(QStringLiteral("IPscanningActive"), useIPscanning_chk->isChecked());
  // Scanning with nothing to scan: the list is asked for at once.
  if (!inSetup && useIPscanning_chk->isChecked() && IPscanRangeList.isEmpty()) doEditIPscanList();
  buttonEnable();
}

void windowNetworking::editScanList_but_Action() { doEditIPscanList(); }

void windowNetworking::Bonjour_chk_Action() {
  record(QStringLiteral("useBonjour"), Bonjour_chk->isChecked());
}

// Sending directly to the server makes no sense to choose on the server itself, so that box is
// disabled; its tick and its staged value are left alone.
void windowNetworking::server_chk_Action() {
  record(QStringLiteral("server"), server_chk->isChecked());
  directToServer_chk->setEnabled(!server_chk->isChecked());
}

void windowNetworking::directToServer_chk_Action() {
  record(QStringLiteral("directToServer"), directToServer_chk->isChecked());
}

// The editor works on copies, and the members take them over once it is confirmed. They may hold
// values not yet applied, so opening the list again shows the earlier edit. Confirming stages the
// three keys together, even if one value changed. They bypass record, since this is reached
// through the user's actions and not while loading.
void windowNetworking::doEditIPscanList() {
  if (!editScanList) return;
  QString rangeList = IPscanRangeList;
  int32_t timeout = IPscanTimeout;
  int32_t maxConnections = IPscanMaxConn;
  if (!editScanList(this, rangeList, timeout, maxConnections)) return;
  IPscanRangeList = rangeList;
  IPscanTimeout = timeout;
  IPscanMaxConn = maxConnections;
  changes.set(QStringLiteral("IPscanningRangeList"), IPscanRangeList);
  changes.set(QStringLiteral("IPscanningTimeout"), IPscanTimeout);
  changes.set(QStringLiteral("IPscanningMaxConnections"), IPscanMaxConn);
}

// Earlier edits are dropped except that of the administrators: with "Ann;Bob" typed there, that
// text stays staged beside the defaults. The store is untouched until OK, so Cancel still undoes
// this.
void windowNetworking::factory_but_Action() {
  // An edit of the administrators made here stays staged; only the defaults are new.
  const bool adminEdited = changes.defined(kAdminNames);
  const variant admins = changes.get(kAdminNames);
  changes.clear();
  host.networking().getDefaults(changes);
  // Applying writes the keys it is given, so removing these two keeps the defaults from replacing
  // the stored values.
  changes.delete_(QStringLiteral("netPass"));
  changes.delete_(kAdminNames);
  if (adminEdited) changes.set(kAdminNames, admins);
  setup(changes);
}

void windowNetworking::cancel_but_Action() { close(); }

// The checks come before applyChanges, so a refusal leaves the store as it was and the window open
// with its edits still staged. Administrators are checked just when edited; the tidied list then
// replaces the typed one in `changes`.
void windowNetworking::ok_but_Action() {
  // The text shown now, whether or not it was edited; an entry that is no number of a port at all
  // (empty, or too long to be one) is refused like any other port out of range.
  const int32_t port = IPutilities::parsePort(listenPort_txt->text()).value_or(0);
  if (!IPutilities::IPutilsValidatePort(port, true)) {
    listenPort_txt->setFocus();
    listenPort_txt->selectAll();
    return;
  }
  if (changes.defined(kAdminNames)) {
    QString names;
    QString badName;
    if (!readAdminNames(changes.get(kAdminNames).toString(), names, badName)) {
      SystemAlerts::SystemAlert(
          SystemAlerts::cautionAlert, QStringLiteral("Invalid name."),
          QStringLiteral("\"%1\" is no user name. Names are at most 63 characters long and may "
                         "only contain letters, numbers, blanks, commas, full stops, apostrophes "
                         "and hyphens.")
              .arg(badName));
      adminNames_txt->setFocus();
      adminNames_txt->selectAll();
      return;
    }
    changes.set(kAdminNames, names);
  }
  host.networking().applyChanges(changes);
  close();
}

// Splits at ";", trims the pieces and skips empty ones: " Ann ; ;Bob" becomes "Ann;Bob". An empty
// text succeeds with an empty list. Duplicates are kept. The first invalid name ends the search
// and goes into `badName`, with `names` left unset.
bool windowNetworking::readAdminNames(const QString& text, QString& names, QString& badName) {
  QStringList kept;
  for (const QString& piece : text.split(u';')) {
    const QString name = piece.trimmed();
    if (name.isEmpty()) continue;
    if (!nameRules::isValidUserName(name)) {
      badName = name;
      return false;
    }
    kept << name;
  }
  names = kept.join(u';');
  return true;
}

namespace {
// The type is tested first because the cast is valid just for key events. Enter on the number pad
// carries KeypadModifier, so that one is allowed, as is Shift; with Ctrl or Alt held the key does
// not confirm.
bool isConfirmKey(const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         !(key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}
}  // namespace

// Gets the keys that the focused control left unused; the two text fields are covered by
// eventFilter.
void windowNetworking::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    if (!isConfirmKey(*event)) return winStateWindow::keyPressEvent(event);
    ok_but->animateClick();
  });
}

// Returning true keeps the key from the field, so Return presses OK and does not reach the text.
bool windowNetworking::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    if (!isConfirmKey(*event)) return winStateWindow::eventFilter(watched, event);
    ok_but->animateClick();
    return true;
  });
}

// OK, Cancel and the title bar's close button all end here. The close is accepted without asking
// about staged edits, which are not applied at this point.
void windowNetworking::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    closed = true;
    event->accept();
  });
}

}  // namespace quillet
