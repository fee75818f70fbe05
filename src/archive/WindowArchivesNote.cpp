/*
 * Asks one question in a modal dialog and hands the answer back to the caller. init runs the
 * dialog's own event loop with exec and stays there until a button slot, Escape or answerAsTyped
 * ends it. The member `ok` carries the result out of that loop, and only after that does init read
 * the fields and touch the settings.
 */
#include "archive/WindowArchivesNote.h"

#include "core/betaStuff.h"
#include "core/preferences.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {
const QString kShowNote = QStringLiteral("showWindowArchivesNote");
}

WindowArchivesNote::WindowArchivesNote(preferences& prefs, QWidget* parent)
    : QDialog(parent), prefs(prefs) {
  setWindowTitle(QStringLiteral("Archive Transcript"));
  // Without a parent there is no window to attach to, so the dialog blocks the whole application.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  StaticText1 = new QLabel(QStringLiteral("Transcript notes:"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  note_text = new QLineEdit;
  dontShow_chk = new QCheckBox(QStringLiteral("Don't show this window again"));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  // Buttons in a QDialog are auto-default; left so, Cancel would become the default whenever it
  // has the focus, and Return would cancel.
  cancel_but->setAutoDefault(false);
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(477, 88));
  layout->add(StaticText1, {20, 14, 100, 20});
  layout->add(note_text, {132, 13, 325, 22}, L::lockLeft | L::lockRight | L::lockTop);
  layout->add(dontShow_chk, {20, 48, 243, 20});
  layout->add(cancel_but, {307, 48, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(ok_but, {388, 48, 69, 20}, L::lockRight | L::lockBottom);
  setMinimumSize(layout->grown(QSize(64, 64)));

  connect(note_text, &QLineEdit::textChanged, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(dontShow_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { buttonEnabled(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
}

void WindowArchivesNote::buttonEnabled() {
  ok_but->setEnabled(!note_text->text().isEmpty() || dontShow_chk->isChecked());
}

void WindowArchivesNote::ok_but_Action() {
  // Return reaches the default button even while it is disabled.
  if (!ok_but->isEnabled()) return;
  ok = true;
  done(QDialog::Accepted);
}

void WindowArchivesNote::cancel_but_Action() { done(QDialog::Rejected); }

// Sets the answer itself, since ok_but_Action returns early while OK is disabled, as it is for an
// empty note.
void WindowArchivesNote::answerAsTyped() {
  ok = true;
  done(QDialog::Accepted);
}

bool WindowArchivesNote::init(QString& note) {
  // No change signal has come from the fields yet, so the state of OK is worked out once by hand.
  buttonEnabled();
  note_text->setFocus();
  exec();
  if (ok) {
    note = note_text->text();
    const bool show = !dontShow_chk->isChecked();
    if (prefs.get(kShowNote).toBool() != show) {
      prefs.set(kShowNote, variant(show));
      prefs.save();
    }
  }
  close();
  return ok;
}

}  // namespace quillet
