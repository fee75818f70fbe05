/*
 * Builds the modal quit question and turns the button, key or timer that ends it into an answer
 * left in ok. The handlers for quitting, hiding and cancelling set ok and then call done(), which
 * ends the exec() running inside init(). init() alone acts on the answer: it saves the preference
 * or hides the program, then returns the number. Nothing here ends the program; that is left to
 * the caller.
 */
#include "app/WindowQuitOptions.h"

#include "app/appResources.h"
#include "core/betaStuff.h"
#include "core/preferences.h"
#include "core/ui/ProcessDeclares.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {
QPushButton* button(const QString& text) {
  auto* b = new QPushButton(text);
  // In a dialog, push buttons are auto-default unless told otherwise, and one with the focus would
  // take Return away from Quit.
  b->setAutoDefault(false);
  return b;
}
}  // namespace

WindowQuitOptions::WindowQuitOptions(preferences& p, std::function<void()> hide)
    : prefs(p), hideApp(std::move(hide)) {
  // Calling an empty std::function throws, so a missing one is replaced here and init() can call
  // it unchecked.
  if (!hideApp) hideApp = [] { ProcessDeclares::ProcessShowHideApp(false); };
  setWindowTitle(QStringLiteral("Confirm Quit"));
  setModal(true);
  // With CustomizeWindowHint the title bar gets only what is named here, so no close button is
  // asked for. Escape still arrives through reject(), which counts as Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  Canvas1 = new QLabel;
  // The program's own picture, compiled in: no picture file stands beside the program.
  Canvas1->setPixmap(appResources::logoBig());
  justHide_but = button(QStringLiteral("Just Hide Quillet"));
  Quit_but = button(QStringLiteral("Quit"));
  Quit_but->setDefault(true);
  dontAsk_chk = new QCheckBox(QStringLiteral("Don't ask again, always quit"));
  cancel_but = button(QStringLiteral("Cancel"));
  StaticText1 = new QLabel(
      QStringLiteral("Incoming messages will not arrive until you relaunch Quillet.  Are you sure "
                     "you want to quit?"));
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The window is not resizable: the locks only keep the buttons at the bottom and the right
  // when the texts make the window larger.
  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(402, 141));
  layout->add(Canvas1, {20, 8, 64, 64});
  layout->add(justHide_but, {20, 101, 135, 20}, L::lockLeft | L::lockBottom);
  // Quit ends at 313 + 69 = 382, 20 short of the 402 width. The right lock keeps that distance, so
  // in a window 30 wider it starts at 343.
  layout->add(Quit_but, {313, 101, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(dontAsk_chk, {22, 72, 226, 20});
  layout->add(cancel_but, {232, 101, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(StaticText1, {92, 23, 304, 48});
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Each call puts its second widget right after its first, so the chain has to be set in this
  // order.
  setTabOrder(justHide_but, Quit_but);
  setTabOrder(Quit_but, dontAsk_chk);
  setTabOrder(dontAsk_chk, cancel_but);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(15000);
  connect(Timer1, &QTimer::timeout, this, betaStuff::guardedSlot([this] { doQuit(); }));
  // The 15 seconds run from construction, not from init(), so a window made early has less time
  // left when it is shown.
  Timer1->start();

  connect(justHide_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { justHide_but_Action(); }));
  connect(Quit_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { doQuit(); }));
  connect(dontAsk_chk, &QCheckBox::toggled, this,
          betaStuff::guardedSlot([this] { dontAsk_chk_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
}

// Shared by the Quit button and the timer, so a ticked "Don't ask again" is saved also when the
// time runs out.
void WindowQuitOptions::doQuit() {
  ok = quitAnswer;
  done(QDialog::Accepted);
}

void WindowQuitOptions::justHide_but_Action() {
  ok = hideAnswer;
  done(QDialog::Accepted);
}

void WindowQuitOptions::dontAsk_chk_Action() {
  // Hiding contradicts "always quit", so it is unavailable while the box is ticked and comes back
  // when it is cleared.
  justHide_but->setEnabled(!dontAsk_chk->isChecked());
}

void WindowQuitOptions::cancel_but_Action() {
  ok = cancelAnswer;
  // Must be done() and not reject(), whose override calls this method and would recurse without
  // end.
  done(QDialog::Rejected);
}

int32_t WindowQuitOptions::init() {
  // The result of exec() is not used: quitting and hiding both end as Accepted, and only ok tells
  // them apart.
  exec();
  // Once an answer is given, a late timeout must not run doQuit() and overwrite it.
  Timer1->stop();
  // Both conditions are needed: a box ticked before Cancel saves nothing.
  if (ok == quitAnswer && dontAsk_chk->isChecked())
    prefs.setSave(QStringLiteral("quitOptions"), variant(int32_t{2}));
  else if (ok == hideAnswer)
    hideApp();
  return ok;
}

}  // namespace quillet
