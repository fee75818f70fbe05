#include "app/WindowQuitOptions.h"

#include <QFile>
#include <QPixmap>

#include "core/fileUtilities.h"
#include "core/preferences.h"
#include "core/ui/ProcessDeclares.h"

namespace quillet {

namespace {
QPushButton* button(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* b = new QPushButton(text, parent);
  b->setGeometry(left, top, width, 20);
  b->setAutoDefault(false);
  return b;
}
}  // namespace

WindowQuitOptions::WindowQuitOptions(preferences& p, std::function<void()> hide)
    : prefs(p), hideApp(std::move(hide)) {
  if (!hideApp) hideApp = [] { ProcessDeclares::ProcessShowHideApp(false); };
  setWindowTitle(QStringLiteral("Confirm Quit"));
  setModal(true);
  setFixedSize(402, 141);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  Canvas1 = new QLabel(this);
  Canvas1->setGeometry(20, 8, 64, 64);
  const QString logo = fileUtilities::fileUtilsGetResourcesFolder() + "/logoBig.png";
  if (QFile::exists(logo))
    Canvas1->setPixmap(QPixmap(logo).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  justHide_but = button(this, QStringLiteral("Just Hide Quillet"), 20, 101, 135);
  Quit_but = button(this, QStringLiteral("Quit"), 313, 101, 69);
  Quit_but->setDefault(true);
  dontAsk_chk = new QCheckBox(QStringLiteral("Don't ask again, always quit"), this);
  dontAsk_chk->setGeometry(22, 72, 226, 20);
  cancel_but = button(this, QStringLiteral("Cancel"), 232, 101, 69);
  StaticText1 = new QLabel(
      QStringLiteral("Incoming messages will not arrive until you relaunch Quillet.  Are you sure "
                     "you want to quit?"),
      this);
  StaticText1->setGeometry(92, 23, 304, 48);
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTabOrder(justHide_but, Quit_but);
  setTabOrder(Quit_but, dontAsk_chk);
  setTabOrder(dontAsk_chk, cancel_but);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(15000);
  connect(Timer1, &QTimer::timeout, this, [this] { doQuit(); });
  Timer1->start();

  connect(justHide_but, &QPushButton::clicked, this, [this] { justHide_but_Action(); });
  connect(Quit_but, &QPushButton::clicked, this, [this] { doQuit(); });
  connect(dontAsk_chk, &QCheckBox::toggled, this, [this] { dontAsk_chk_Action(); });
  connect(cancel_but, &QPushButton::clicked, this, [this] { cancel_but_Action(); });
}

void WindowQuitOptions::doQuit() {
  ok = quitAnswer;
  done(QDialog::Accepted);
}

void WindowQuitOptions::justHide_but_Action() {
  ok = hideAnswer;
  done(QDialog::Accepted);
}

void WindowQuitOptions::dontAsk_chk_Action() {
  justHide_but->setEnabled(!dontAsk_chk->isChecked());
}

void WindowQuitOptions::cancel_but_Action() {
  ok = cancelAnswer;
  done(QDialog::Rejected);
}

int32_t WindowQuitOptions::init() {
  exec();
  Timer1->stop();
  if (ok == quitAnswer && dontAsk_chk->isChecked())
    prefs.setSave(QStringLiteral("quitOptions"), variant(int32_t{2}));
  else if (ok == hideAnswer)
    hideApp();
  return ok;
}

}  // namespace quillet
