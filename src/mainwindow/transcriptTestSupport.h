#pragma once
// For the transcript's tests: a view in a shown window over settings of its own, with one known
// peer, "ann", and a recorder of the links that would open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <vector>

#include "core/ZQprefs.h"
#include "core/stringUtilities.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"
#include "mainwindow/conversationTranscript.h"
#include "mainwindow/transcriptView.h"

namespace quillet {

class transcriptFixture : public ::testing::Test {
 protected:
  static constexpr color annColor{10, 20, 30};

  static void SetUpTestSuite() { uiTestApp(); }
  void SetUp() override {
    window.resize(420, 320);
    view.setGeometry(0, 0, 400, 260);
    next.setGeometry(0, 270, 400, 24);
    window.show();
    stringUtilities::setURLOpener([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
    transcript.setButtonsEnabled = [this](bool archive, bool others) {
      buttons = {archive, others};
    };
  }
  void TearDown() override { stringUtilities::setURLOpener({}); }

  // A point inside the character at `position`, in the view's viewport.
  QPoint pointOf(int position) {
    QTextCursor at(view.document());
    at.setPosition(position);
    const QRect r = view.cursorRect(at);
    return QPoint(r.left() + 2, r.center().y());
  }
  void mouse(QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
  }
  QTextCharFormat formatAt(int position) {
    QTextCursor at(view.document());
    at.setPosition(position + 1);  // the format of the character before the cursor
    return at.charFormat();
  }

  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs{dir.path()};
  QWidget window;
  transcriptView view{&window};
  QLineEdit next{&window};
  conversationTranscript transcript{view, prefs, [](const QString& name) -> std::optional<color> {
                                      if (name.compare(u"ann", Qt::CaseInsensitive) == 0)
                                        return annColor;
                                      return std::nullopt;
                                    }};
  std::vector<QUrl> opened;
  std::pair<bool, bool> buttons{true, true};
};

}  // namespace quillet
