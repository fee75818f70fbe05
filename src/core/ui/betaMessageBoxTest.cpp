/*
 * Checks the installed hook by calling it directly while a timer looks for the box, reads its text
 * and accepts it.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include "core/betaStuff.h"
#include "core/ui/betaMessageBox.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

TEST(betaMessageBox, showsTheReportModallyAndReturnsOnOk) {
  uiTestApp();
  // Hooks are shared by the whole program, so they are put back afterwards.
  const betaStuff::betaHooks saved = betaStuff::hooks();
  betaMessageBox::install();
  QString seen;
  QTimer closer;
  int polls = 0;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen = box->text();
      // Accepting ends exec, which lets the blocked showMessage call below return.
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
