#include "admin/WindowLog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QShortcut>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/ui/ProcessDeclares.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowLog::WindowLog(logger& log, preferences& prefs, preferences& winStates,
                     const QString& dataFolder)
    : log(log), prefs(prefs) {
  setWindowTitle(QStringLiteral("Log"));

  log_txt = new logTextField;
  log_txt->setObjectName(QStringLiteral("log_txt"));
  clear_but = new QPushButton(QStringLiteral("Clear"));
  clear_but->setObjectName(QStringLiteral("clear_but"));
  clear_but->setAutoDefault(false);
  level_pop = new QComboBox;
  level_pop->setObjectName(QStringLiteral("level_pop"));
  level_pop->addItems({QStringLiteral("Off"), QStringLiteral("Errors"), QStringLiteral("Standard"),
                       QStringLiteral("Detailed"), QStringLiteral("Debugging")});
  StaticText1 = new QLabel(QStringLiteral("Log Level:"));
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(468, 220));
  layout->add(clear_but, {10, 8, 60, 20});
  layout->add(StaticText1, {236, 10, 90, 16}, L::lockRight | L::lockTop);
  layout->add(level_pop, {332, 7, 126, 22}, L::lockRight | L::lockTop);
  layout->add(log_txt, {0, 38, 468, 182}, L::lockAll);
  setMinimumSize(layout->grown(QSize(400, 150)));
  resize(layout->grown(QSize(468, 220)));
  setTabOrder(log_txt, clear_but);
  setTabOrder(clear_but, level_pop);

  QObject::connect(clear_but, &QPushButton::clicked, this,
                   betaStuff::guardedSlot([this] { clear_but_Action(); }));
  // Activated, not index changes: choosing the item already shown still sets its level (the
  // pop-up shows "Off" for a stored level it does not hold).
  QObject::connect(level_pop, &QComboBox::activated, this,
                   betaStuff::guardedSlot([this](int item) { level_pop_Change(item); }));
  // Ctrl+H hides the whole program from here as from any window with the menu bar.
  auto* hideKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
  QObject::connect(hideKey, &QShortcut::activated, this,
                   betaStuff::guardedSlot([] { ProcessDeclares::ProcessShowHideApp(false); }));

  Event_Open(dataFolder);
  // With nothing stored the log window starts hidden.
  visibleByDesign = false;
  Constructor(winStates, QStringLiteral("log"));
}

WindowLog::~WindowLog() {
  if (!visibilityStored) storeVisibility();
}

void WindowLog::storeVisibility() {
  // A hidden program has unmapped its windows, which says nothing of whether the user shows
  // this one: its state is kept as it was then.
  if (!myState || !winStates || !ProcessDeclares::isCarbonAppVisible()) return;
  myState->visible = isVisible();
  winStates->save();
}

int WindowLog::itemOfLevel(int32_t logLevel) {
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i] == logLevel) return int(i);
  return 0;
}

void WindowLog::Event_Open(const QString& dataFolder) {
  QFile file(QDir(dataFolder).filePath(logFileName));
  if (!dataFolder.isEmpty() && file.open(QIODevice::ReadOnly)) {
    // A CR LF line end of the file is one line end in the field, as the logger's CR is.
    log_txt->insertText(QString::fromUtf8(file.readAll()));
  }
  setup();
}

void WindowLog::setup() {
  inSetup = true;
  level_pop->setCurrentIndex(itemOfLevel(prefs.get(QStringLiteral("logLevel")).toInt()));
  inSetup = false;
}

void WindowLog::clear_but_Action() { log_txt->setText(QString()); }

void WindowLog::level_pop_Change(int item) {
  if (inSetup) return;
  const int32_t level = item >= 0 && size_t(item) < levels.size() ? levels[size_t(item)] : 0;
  if (level == log.logLevel) return;
  // The logger first, so that the very next line follows the new level.
  log.logLevel = level;
  prefs.setSave(QStringLiteral("logLevel"), variant(level));
}

void WindowLog::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // While the program runs the window only hides: its text and the logger's hold on the field
    // live on.
    if (theApp().quitting) {
      // Closed by the quit: shown or not, it was so at quit, not after this close.
      storeVisibility();
      visibilityStored = true;
      event->accept();
      return;
    }
    event->ignore();
    hide();
  });
}

}  // namespace quillet
