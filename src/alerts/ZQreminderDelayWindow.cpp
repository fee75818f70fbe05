/*
 * Runs a modal dialog that turns either a delay or a date and time into a reminder in total
 * seconds. init drives it: it builds the dialog, swaps in the caller's clock, presets the controls
 * from the stored setting and waits in exec, then reads the result and the new setting text if OK
 * was pressed. The checked state of delta_rad is the one switch between the two modes, and
 * updateEnables, result and settingText each read it afresh. Changes to the controls lead to
 * updateEnables, which decides whether OK can be pressed, so result itself checks nothing.
 */
#include "alerts/ZQreminderDelayWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "alerts/reminderDefault.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/preferences.h"
#include "core/stringUtilities.h"
#include "editing/dateTimeThing.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {

// The value field: one line of a few digits, as small as its text lets it be (a text area on its
// own asks for room for several lines and scroll bars).
class oneLineField : public editFieldUndoableKeyChecker {
 public:
  explicit oneLineField(QWidget* parent) : editFieldUndoableKeyChecker(parent) {
    setMultiLine(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
  }
  QSize minimumSizeHint() const override {
    // Frame and document margin count on both sides: a frame of 1 and a margin of 4 give 2 + 8 =
    // 10 pixels on top of one average character or one line of text.
    const int frame = 2 * frameWidth() + 2 * int(document()->documentMargin());
    return {fontMetrics().averageCharWidth() + frame, fontMetrics().height() + frame};
  }
  QSize sizeHint() const override { return minimumSizeHint(); }
};

// Arrows as small as the design draws them: two halves of a 13 by 23 strip.
void smallArrows(dateTimeArrows& arrows) {
  for (QToolButton* arrow : arrows.findChildren<QToolButton*>()) arrow->setMaximumSize(13, 12);
}

// The settings' time units that the pop-up offers, in seconds.
double unitSeconds(int unit) {
  // Indexed by the pop-up's position, so the order must match the items added to deltaUnit_pop. An
  // index outside 0 to 3, such as the -1 of a combo box without a selection, gives 0 and so no
  // delay.
  static constexpr double seconds[] = {60, 3600, 86400, 604800};
  return unit >= 0 && unit <= 3 ? seconds[unit] : 0;
}

}  // namespace

ZQreminderDelayWindow::ZQreminderDelayWindow(preferences& theSettings, QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      now([] { return QDateTime::currentDateTime(); }),
      settings(theSettings) {
  setWindowTitle(QStringLiteral("Reminder"));
  setWindowModality(Qt::WindowModal);
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  delta_rad = new QRadioButton(QStringLiteral("Send reminder after:"), this);
  delta_rad->setChecked(true);
  deltaVal_txt = new oneLineField(this);
  deltaVal_txt->init(false, QStringLiteral("0123456789"));
  deltaUnit_pop = new QComboBox(this);
  deltaUnit_pop->addItems({QStringLiteral("Minutes"), QStringLiteral("Hours"),
                           QStringLiteral("Days"), QStringLiteral("Weeks")});
  absoulte_rad = new QRadioButton(QStringLiteral("Send reminder at:"), this);
  timeThing1 = new timeThing(this);
  dateTimeArrows1 = new dateTimeArrows(this);
  dateThing1 = new dateThing(this);
  dateTimeArrows2 = new dateTimeArrows(this);
  smallArrows(*dateTimeArrows1);
  smallArrows(*dateTimeArrows2);
  cancel_but = new QPushButton(QStringLiteral("Cancel"), this);
  // Without this, Cancel would become the default button when it gets the focus, and Return would
  // cancel instead of pressing OK.
  cancel_but->setAutoDefault(false);
  ok_but = new QPushButton(QStringLiteral("OK"), this);
  ok_but->setDefault(true);

  auto* layout = new anchorLayout(this, QSize(designWidth, designHeight));
  layout->add(delta_rad, {20, 19, 168, 20});
  layout->add(deltaVal_txt, {42, 44, 35, 20});
  layout->add(deltaUnit_pop, {85, 46, 103, 20});
  layout->add(absoulte_rad, {21, 78, 168, 20});
  layout->add(timeThing1, {42, 105, 82, 22});
  layout->add(dateTimeArrows1, {127, 105, 13, 23});
  layout->add(dateThing1, {154, 105, 85, 22});
  layout->add(dateTimeArrows2, {241, 105, 13, 23});
  layout->add(cancel_but, {104, 140, 69, 20});
  layout->add(ok_but, {185, 140, 69, 20});
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Each call places its second widget right after its first, so the calls form a chain and must
  // stay in this order.
  setTabOrder(deltaVal_txt, ok_but);
  setTabOrder(ok_but, cancel_but);
  setTabOrder(cancel_but, absoulte_rad);
  setTabOrder(absoulte_rad, delta_rad);
  setTabOrder(delta_rad, dateTimeArrows1);
  setTabOrder(dateTimeArrows1, deltaUnit_pop);
  setTabOrder(deltaUnit_pop, timeThing1);
  setTabOrder(timeThing1, dateTimeArrows2);
  setTabOrder(dateTimeArrows2, dateThing1);

  dateTimeArrows1->attachTo(*timeThing1);
  dateTimeArrows2->attachTo(*dateThing1);
  timeThing1->open();
  dateThing1->open();

  // clicked comes from the user's click and not from setChecked, so setting the other button here
  // does not set off its slot in turn.
  connect(absoulte_rad, &QRadioButton::clicked, this, betaStuff::guardedSlot([this] {
            delta_rad->setChecked(!absoulte_rad->isChecked());
            updateEnables();
          }));
  connect(delta_rad, &QRadioButton::clicked, this, betaStuff::guardedSlot([this] {
            absoulte_rad->setChecked(!delta_rad->isChecked());
            updateEnables();
          }));
  connect(deltaVal_txt, &QTextEdit::textChanged, this, betaStuff::guardedSlot([this] {
            // The field holds so many digits at most: a longer text (typed or pasted) is refused.
            if (valueText().size() > reminderDefault::maxValueDigits) {
              QApplication::beep();
              // Putting the old text back changes the field again and so runs this slot once more.
              // lastValue is within the limit, so that nested run takes the normal path below and
              // refreshes the buttons.
              deltaVal_txt->setText(lastValue);
              return;
            }
            lastValue = valueText();
            updateEnables();
          }));
  connect(deltaUnit_pop, &QComboBox::currentIndexChanged, this,
          betaStuff::guardedSlot([this] { updateEnables(); }));
  connect(timeThing1, &dateTimeThing::valueChanged, this,
          betaStuff::guardedSlot([this] { updateEnables(); }));
  connect(dateThing1, &dateTimeThing::valueChanged, this,
          betaStuff::guardedSlot([this] { updateEnables(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] {
            // ok is what init looks at after exec; a dialog closed in some other way leaves it
            // false and counts as cancelled.
            ok = true;
            accept();
          }));
  connect(cancel_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { reject(); }));
}

ZQreminderDelayWindow::~ZQreminderDelayWindow() = default;

QString ZQreminderDelayWindow::valueText() const { return deltaVal_txt->text(); }

// Needs `now` to be in place already, since the date and time fields start from it in both modes.
// In delay mode they show the present moment, ready for a switch to the other mode.
void ZQreminderDelayWindow::preset() {
  QDateTime d = now();
  const reminderDefault preset = reminderDefault::parse(settings.get("reminderDefault").toString());
  if (preset.delayMode) {
    delta_rad->setChecked(true);
    absoulte_rad->setChecked(false);
    deltaVal_txt->setText(preset.valueText);
    lastValue = preset.valueText;
    deltaUnit_pop->setCurrentIndex(preset.unit);
  } else {
    delta_rad->setChecked(false);
    // Radio buttons with the same parent exclude each other, and Qt does not let the checked one
    // be unchecked directly. Checking this one is therefore what clears delta_rad.
    absoulte_rad->setChecked(true);
    // The offset is in seconds and may have a fraction: 1.5 becomes 1500 ms, and anything below a
    // millisecond is cut off.
    d = d.addMSecs(static_cast<qint64>(preset.offsetSeconds * 1000.0));
  }
  // The fields hold local date and time, and fieldsMoment reads them back as local, so a clock
  // that answers in another time zone is converted before it is split.
  d = d.toLocalTime();
  dateThing1->date().fillWithSpecifiedInfo(d.date());
  timeThing1->time().fillWithSpecifiedInfo(d.time());
  // setChecked emits no clicked, so the slots of the radio buttons have not run and the enabled
  // states must be set here.
  updateEnables();
}

// Starts at local midnight of the date field and lets the time field fill in the time of day. The
// time field carries no seconds: preset at 14:00:10, the result is 14:00:00.
double ZQreminderDelayWindow::fieldsMoment() const {
  QDateTime when(dateThing1->date().getDate(), QTime(0, 0), Qt::LocalTime);
  timeThing1->time().getTime(when);
  return dateUtilities::dateTimeToTotalSeconds(when);
}

bool ZQreminderDelayWindow::dateIsLater() const {
  // An invalid date gives no usable moment to compare, so it counts as not later and keeps OK
  // disabled.
  if (!dateThing1->date().getDate().isValid()) return false;
  return fieldsMoment() > dateUtilities::dateTimeToTotalSeconds(now());
}

void ZQreminderDelayWindow::updateEnables() {
  const bool delay = delta_rad->isChecked();
  deltaVal_txt->setEnabled(delay);
  deltaUnit_pop->setEnabled(delay);
  for (QWidget* w :
       std::initializer_list<QWidget*>{dateThing1, timeThing1, dateTimeArrows1, dateTimeArrows2})
    w->setEnabled(!delay);
  // The text is judged as a number: "007" counts as 7 and enables OK, while an empty text, "0" and
  // "000" give 0 and disable it.
  ok_but->setEnabled(delay ? stringUtilities::val(valueText()) > 0 : dateIsLater());
}

// The clock is read at the call, not when the dialog opened. With 90 and Minutes, the result is
// that moment plus 90 * 60 = 5400 seconds.
double ZQreminderDelayWindow::result() const {
  if (!delta_rad->isChecked()) return fieldsMoment();
  return dateUtilities::dateTimeToTotalSeconds(now()) +
         stringUtilities::val(valueText()) * unitSeconds(deltaUnit_pop->currentIndex());
}

// Value and unit are filled in for both modes; format decides what is kept. 7 with Hours gives
// "d7.1", and the date mode gives "0".
QString ZQreminderDelayWindow::settingText() const {
  reminderDefault chosen;
  chosen.delayMode = delta_rad->isChecked();
  chosen.valueText = valueText();
  chosen.unit = deltaUnit_pop->currentIndex();
  return chosen.format();
}

bool ZQreminderDelayWindow::init(double& value, QWidget* parent, preferences& settings,
                                 const std::function<QDateTime()>& now) {
  ZQreminderDelayWindow dialog(settings, parent);
  // Must come before preset, which reads the clock. An empty function leaves the system clock of
  // the constructor in use.
  if (now) dialog.now = now;
  dialog.preset();
  dialog.exec();
  if (!dialog.ok) return false;
  // `value` is written only past the check of ok, which is how a cancelled dialog leaves the
  // caller's number as it was.
  value = dialog.result();
  settings.set("reminderDefault", dialog.settingText());
  settings.save();
  return true;
}

}  // namespace quillet
