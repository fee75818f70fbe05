/*
 * Draws the about box and, while its timer runs, moves the credits and the logo one step a tick.
 * init() fills in the version and blocks until the box closes; showing the box resets the logo's
 * speed and starts the timer if Alt is down. A mouse press closes the box, which then deletes
 * itself, so instance() makes a new one next time.
 */
#include "app/WindowAbout.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/appResources.h"
#include "app/appWindows.h"
#include "core/betaStuff.h"

namespace quillet {

namespace {

const char* const kCredits =
    "Quillet 5, written by its developers for the people of one office network. Thanks to "
    "everyone who tried it, reported what went wrong and asked for what was missing.";

QFont creditsFont() {
  QFont font = QGuiApplication::font();
  font.setPointSize(10);
  return font;
}

}  // namespace

WindowAbout::WindowAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(394, 214);
  setMinimumSize(64, 64);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  Canvas1 = new QLabel(this);
  Canvas1->setGeometry(3, 2, 389, 200);
  Canvas1->setPixmap(appResources::AboutBox());  // Canvas1_Open

  // On the box rather than the picture, which is too short to hold all of it.
  version = new QLabel(QStringLiteral("version"), this);
  version->setGeometry(288, 183, 83, 21);
  version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont versionFont = QGuiApplication::font();
  versionFont.setPointSize(12);
  version->setFont(versionFont);

  Timer1.setInterval(20);
  QObject::connect(&Timer1, &QTimer::timeout, this,
                   betaStuff::guardedSlot([this] { Timer1_Action(); }));

  logo = new QLabel(Canvas1);
  logo->setGeometry(81, 23, 64, 64);
  logo->setPixmap(appResources::logoBig());  // logo_Open

  Canvas2 = new QWidget(this);
  Canvas2->setGeometry(3, 200, 389, 14);
  Canvas2->setEnabled(false);
  // Lets the box paint the strip from eventFilter() without a widget class of its own.
  Canvas2->installEventFilter(this);
  // Must come after setGeometry(), since the starting place of the text is reckoned from the
  // strip's width.
  Canvas2_Open();
}

WindowAbout& WindowAbout::instance() {
  static QPointer<WindowAbout> theBox;
  if (!theBox) {
    theBox = new WindowAbout;
    deleteAtQuit(theBox);
  }
  return *theBox;
}

void WindowAbout::init() {
  version->setText(
      QStringLiteral("v$").replace(QLatin1Char('$'), QCoreApplication::applicationVersion()));
  // The box may be gone when exec() returns, so no member may be used after this line.
  exec();
}

void WindowAbout::Event_Open() {
  dx = 1.0;
  dy = 1.0;
  dr = 0.5;
  if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) Timer1.start();
}

bool WindowAbout::Event_MouseDown(int, int) {
  close();
  return false;
}

void WindowAbout::Canvas2_Open() {
  theString = QString::fromUtf8(kCredits);
  // Measured in the font used for painting; with another font the text would start again too early
  // or too late.
  theStringLength = QFontMetrics(creditsFont()).horizontalAdvance(theString);
  // 389 + 100 = 489, so the text waits 100 pixels beyond the strip's right edge.
  x = Canvas2->width() + 100;
}

void WindowAbout::Canvas2_Paint(QPainter& g) {
  g.setFont(creditsFont());
  g.drawText(x, 10, theString);
}

void WindowAbout::Timer1_Action() {
  x -= 1;
  Canvas2->update();
  if (x < -theStringLength) x = Canvas2->width() + 100;

  logoTop += dy;
  logoLeft += dx;
  logo->move(int(logoLeft), int(logoTop));
  if (logo->x() < 1 || logo->x() + logo->width() > width()) dx = -dx;
  // Falling speeds up by dr each tick, and rising slows by the same amount.
  dy += dr;
  // The top returns 80 percent of the speed: -5 becomes 4.
  if (logo->y() < 1 && dy < 0) dy = -(dy * 0.8);
  if (logo->y() + logo->height() > height() && dy > 0) {
    // A landing keeps 70 percent of its speed, so 10 goes back up as -7. A slow one is thrown up
    // hard instead: 6 becomes 4.2, which is below 5, and leaves as -20. So the logo never settles.
    dy *= 0.7;
    if (dy < 5.0) dy = -20.0;
    dy = -dy;
  }
}

void WindowAbout::showEvent(QShowEvent* event) {
  betaStuff::guarded([&] {
    QDialog::showEvent(event);
    Event_Open();
  });
}

void WindowAbout::mousePressEvent(QMouseEvent* event) {
  betaStuff::guarded(
      [&] { Event_MouseDown(int(event->position().x()), int(event->position().y())); });
}

bool WindowAbout::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    if (watched == Canvas2 && event->type() == QEvent::Paint) {
      QPainter g(Canvas2);
      Canvas2_Paint(g);
      // The strip's own painting is skipped.
      return true;
    }
    return QDialog::eventFilter(watched, event);
  });
}

}  // namespace quillet
