#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "core/betaStuff.h"
#include "core/sendProgress.h"
#include "core/ui/betaMessageBox.h"
#include "core/ui/qtProgressBarView.h"
#include "core/ui/qtStaticTextView.h"

namespace quillet {
namespace {

QApplication& widgetApplication() {
  static int argc = 1;
  static char name[] = "core_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

TEST(qtProgressBarView, sendProgressDrivesARealBarAndCaption) {
  widgetApplication();
  QWidget window;
  auto ownedBar = std::make_unique<QProgressBar>(&window);
  QProgressBar* bar = ownedBar.get();
  auto* label = new QLabel(QStringLiteral("<b>Sending...</b>"), &window);
  bar->setFixedWidth(200);
  qtProgressBarView barView(bar);
  qtStaticTextView captionView(label);
  sendProgress display(&barView, &captionView);

  display.setMaximum(1000);
  display.setValue(500);
  EXPECT_EQ(bar->maximum(), 200);
  EXPECT_EQ(bar->value(), 100);

  // Visibility is the widgets' own flag: it holds before their window is ever shown.
  display.setVisible(true);
  EXPECT_TRUE(display.getVisible());
  EXPECT_TRUE(captionView.isVisible());
  display.setVisible(false);
  EXPECT_TRUE(bar->isHidden() && label->isHidden());
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(captionView.text(), QStringLiteral("<b>Sending...</b>"));

  ownedBar.reset();
  EXPECT_EQ(barView.width(), 0);
  barView.setValue(3);  // a bar gone with its window is ignored
}

TEST(betaMessageBox, showsTheReportModallyAndReturnsOnOk) {
  widgetApplication();
  const betaStuff::betaHooks saved = betaStuff::hooks();
  betaMessageBox::install();
  QString seen;
  QTimer closer;
  int polls = 0;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen = box->text();
      box->accept();
    } else if (++polls > 500) {
      closer.stop();  // the box never appeared; the assertion below reports it
    }
  });
  closer.start(10);
  betaStuff::hooks().showMessage(QStringLiteral("NilObjectException in app:open:  "));
  closer.stop();
  betaStuff::hooks() = saved;
  EXPECT_EQ(seen, QStringLiteral("NilObjectException in app:open:  "));
}

}  // namespace
}  // namespace quillet
