/*
 * Lays out a small notice with a picture, an explanation and a label styled as a link. A press on
 * that label reaches eventFilter, then quickTime_lbl_MouseDown, which gives downloadPage() to the
 * function held by openUrl(). instance() shares one notice between callers and relies on its being
 * deleted when closed.
 */
#include "app/WindowQuickTimeFails.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>

#include "app/appResources.h"
#include "app/appWindows.h"
#include "core/betaStuff.h"
#include "core/ui/desktopOpener.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowQuickTimeFails::WindowQuickTimeFails(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  // Closing destroys the window, which is what empties the pointer kept in instance(); without
  // this a closed notice would be handed out again.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString());
  QFont font = QGuiApplication::font();
  font.setPointSize(12);

  explanation_lbl = new QLabel;
  explanation_lbl->setWordWrap(true);
  explanation_lbl->setFont(font);
  // explanation_lbl_Open
  explanation_lbl->setText(QStringLiteral("In order to use Apple system sounds within $, please "
                                          "upgrade to QuickTime Player version 7.0.3 or better.")
                               .replace(QStringLiteral("$"), QStringLiteral("Quillet")));

  Canvas1 = new QLabel;
  Canvas1->setPixmap(appResources::logoBig());  // Canvas1_Open

  quickTime_lbl = new QLabel(QStringLiteral("Apple QuickTime Web site"));
  QFont link = font;
  link.setUnderline(true);
  quickTime_lbl->setFont(link);
  QPalette blue = quickTime_lbl->palette();
  blue.setColor(QPalette::WindowText, QColor(0x0C, 0x01, 0xC3));
  quickTime_lbl->setPalette(blue);

  auto* layout = new anchorLayout(this, QSize(303, 129));
  // The places leave a margin of 20: this label ends at 98 + 185 = 283 of 303 across, and the link
  // at 90 + 19 = 109 of 129 down.
  layout->add(explanation_lbl, {98, 14, 185, 64});
  layout->add(Canvas1, {20, 14, 66, 64});
  layout->add(quickTime_lbl, {20, 90, 180, 19});
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The pointing finger while the pointer is over the link, the arrow again once it leaves.
  quickTime_lbl->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the window watches the label's events to see the press.
  quickTime_lbl->installEventFilter(this);
}

WindowQuickTimeFails& WindowQuickTimeFails::instance() {
  static QPointer<WindowQuickTimeFails> theNotice;
  // QPointer turns null by itself when the window is destroyed, so the next call makes a new one
  // instead of returning a dangling reference.
  if (!theNotice) {
    theNotice = new WindowQuickTimeFails;
    deleteAtQuit(theNotice);
  }
  return *theNotice;
}

// Returned by reference: a function assigned to it serves every later press, until another is
// assigned.
std::function<void(const QUrl&)>& WindowQuickTimeFails::openUrl() {
  static std::function<void(const QUrl&)> open = [](const QUrl& url) {
    desktopOpener::openURL(url);
  };
  return open;
}

QUrl WindowQuickTimeFails::downloadPage() {
  return QUrl(QStringLiteral("https://support.apple.com/downloads/quicktime"));
}

bool WindowQuickTimeFails::quickTime_lbl_MouseDown(int, int) {
  openUrl()(downloadPage());
  // False lets the press go on to the label as usual; eventFilter returns this value to Qt.
  return false;
}

bool WindowQuickTimeFails::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    // The press itself opens the page, with whichever mouse button, not the release.
    if (watched == quickTime_lbl && event->type() == QEvent::MouseButtonPress) {
      const auto* press = static_cast<QMouseEvent*>(event);
      return quickTime_lbl_MouseDown(int(press->position().x()), int(press->position().y()));
    }
    return QWidget::eventFilter(watched, event);
  });
}

}  // namespace quillet
