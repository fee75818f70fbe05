/*
 * Runs a modal dialog over one address range and copies the entries back into the caller's object
 * once they pass the checks. init fills the controls through showRange, blocks in exec and then
 * goes by the ok member, not by exec's result. The OK handler does the checking and leaves the
 * split address in prefix and iPstart; init takes those two from there and reads the other values
 * from the controls. A refused entry returns from the handler without ending the dialog, so exec
 * keeps running.
 */
#include "admin/WindowIPScanning.h"

#include "core/IPscanRange.h"
#include "core/betaStuff.h"
#include "core/stringUtilities.h"
#include "core/ui/IPutilitiesAlerts.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// With exclude false, characters is the set the field lets in; with true, it is the set kept out.
// So the port takes digits alone, while the comment takes anything but a comma.
editFieldUndoableKeyChecker* oneLineField(bool exclude, const QString& characters) {
  auto* field = new editFieldUndoableKeyChecker;
  field->setMultiLine(false);
  field->init(exclude, characters);
  return field;
}

// The number at the start of a field's text, held to the range of int32.
int32_t numericValue(const editFieldUndoableKeyChecker& field) {
  return stringUtilities::toInt32(stringUtilities::val(field.text()));
}

}  // namespace

WindowIPScanning::WindowIPScanning(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("TCP/IP Scanning Address"));
  setModal(true);
  setSizeGripEnabled(true);

  const QString digits = QStringLiteral("0123456789");
  StaticText1 = new QLabel(QStringLiteral("Address:"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  address_txt = oneLineField(false, digits + u'.');
  rangeEnd_txt = oneLineField(false, digits);
  comment_txt = oneLineField(true, QStringLiteral(","));
  port_txt = oneLineField(false, digits);
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setAutoDefault(false);
  Active_chk = new QCheckBox(QStringLiteral("Active"));
  range_chk = new QCheckBox(QStringLiteral("Range"));
  StaticText2 = new QLabel(QStringLiteral("-"));
  StaticText2->setAlignment(Qt::AlignCenter);
  StaticText3 = new QLabel(QStringLiteral("Port:"));
  StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StaticText4 = new QLabel(QStringLiteral("Comment:"));
  StaticText4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(353, 161));
  layout->add(StaticText1, {8, 16, 70, 20});
  layout->add(address_txt, {82, 14, 112, 24});
  layout->add(StaticText2, {196, 16, 10, 20});
  layout->add(rangeEnd_txt, {208, 14, 70, 24});
  layout->add(range_chk, {284, 16, 64, 20});
  layout->add(StaticText4, {8, 50, 70, 20});
  layout->add(comment_txt, {82, 48, 261, 24}, L::lockLeft | L::lockTop | L::lockRight);
  layout->add(StaticText3, {8, 84, 70, 20});
  layout->add(port_txt, {82, 82, 70, 24});
  layout->add(Active_chk, {162, 84, 70, 20});
  layout->add(cancel_but, {175, 127, 80, 24}, L::lockRight | L::lockBottom);
  layout->add(ok_but, {263, 127, 80, 24}, L::lockRight | L::lockBottom);
  StaticText3->hide();
  setMinimumSize(64, 64);

  setTabOrder(address_txt, rangeEnd_txt);
  setTabOrder(rangeEnd_txt, comment_txt);
  setTabOrder(comment_txt, port_txt);
  setTabOrder(port_txt, ok_but);
  setTabOrder(ok_but, cancel_but);
  setTabOrder(cancel_but, Active_chk);
  setTabOrder(Active_chk, range_chk);

  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
  connect(range_chk, &QCheckBox::clicked, this,
          betaStuff::guardedSlot([this] { range_chk_Action(); }));
}

bool WindowIPScanning::init(IPscanRange& range) {
  try {
    showRange(range);
    exec();

    if (ok) {
      range.prefix = prefix;
      range.ipstart = iPstart;
      // An end left empty ends the range at its start.
      const bool hasEnd = range_chk->isChecked() && !rangeEnd_txt->text().trimmed().isEmpty();
      // With a start of 5, a checked box and "20" give an end of 20; an unchecked box gives 5,
      // whatever text the disabled end field still holds.
      range.ipend = hasEnd ? numericValue(*rangeEnd_txt) : iPstart;
      range.port = numericValue(*port_txt);
      range.active = Active_chk->isChecked();
      range.userComment = comment_txt->text();
    }
  } catch (const std::exception& e) {
    betaStuff::betaException(e, "init");
  }
  close();
  return ok;
}

void WindowIPScanning::showRange(const IPscanRange& range) {
  Active_chk->setChecked(range.active);
  address_txt->setText(range.prefix + stringUtilities::integerToString(range.ipstart));
  rangeEnd_txt->setText(stringUtilities::integerToString(range.ipend));
  // A range whose end equals its start counts as a single address and opens with the box clear.
  range_chk->setChecked(range.ipstart != range.ipend);
  // setChecked does not emit clicked, so the handler is called by hand; without it the end field
  // could open enabled beside a clear box.
  range_chk_Action();
  port_txt->setText(stringUtilities::integerToString(range.port));
  comment_txt->setText(range.userComment);
  address_txt->setFocus();
}

void WindowIPScanning::ok_but_Action() {
  if (!IPutilities::IPutilsValidateIPAddress(address_txt->text(), true)) {
    refuse(*address_txt);
    return;
  }
  // With the box clear, an empty end is checked in place of the field's text, so a leftover number
  // cannot get the entry refused.
  const QString end = range_chk->isChecked() ? rangeEnd_txt->text() : QString();
  QString acceptedPrefix;
  int32_t acceptedStart = 0;
  if (!IPutilities::IPutilsValidateIPrange(address_txt->text(), end, true, acceptedPrefix,
                                           acceptedStart)) {
    refuse(*rangeEnd_txt);
    return;
  }
  // These are stored before the port and comment are checked. If one of those is refused, ok is
  // still false, and the next press of OK overwrites both members.
  prefix = acceptedPrefix;
  iPstart = acceptedStart;
  if (!IPutilities::IPutilsValidatePort(numericValue(*port_txt), true)) {
    refuse(*port_txt);
    return;
  }
  // The field refuses commas as they are typed or pasted; this holds for a text set otherwise.
  if (!IPscanRange::validComment(comment_txt->text())) {
    refuse(*comment_txt);
    return;
  }
  // Set after the last check, since init writes to the range on the strength of this flag.
  ok = true;
  hide();
  done(QDialog::Accepted);
}

// Leaves ok as it is, false in a new dialog, so init skips the write-back and returns false.
void WindowIPScanning::cancel_but_Action() {
  hide();
  done(QDialog::Rejected);
}

void WindowIPScanning::range_chk_Action() { rangeEnd_txt->setEnabled(range_chk->isChecked()); }

void WindowIPScanning::refuse(editFieldUndoableKeyChecker& field) {
  field.setFocus();
  field.selectAll();
}

}  // namespace quillet
