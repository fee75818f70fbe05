#include "archive/windowRebuild.h"

#include <QCoreApplication>

#include "widgets/anchorLayout.h"

namespace quillet {

windowRebuild::windowRebuild() : QWidget(nullptr, Qt::Window) {
  setWindowTitle(QStringLiteral("Rebuilding Messages"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  Canvas1 = new QLabel;
  StaticText1 = new QLabel(QStringLiteral("Rebuilding your \nQuillet messages...."));
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ProgressWheel1 = new QProgressBar;
  ProgressWheel1->setRange(0, 0);  // busy: it turns without an end in sight
  ProgressWheel1->setTextVisible(false);
  auto* layout = new anchorLayout(this, QSize(300, 129));
  layout->add(Canvas1, {20, 14, 79, 73});
  // The design drew the label 268 wide, past the window's right edge: it ends inside here.
  layout->add(StaticText1, {111, 14, 177, 47});
  layout->add(ProgressWheel1, {155, 73, 16, 16});
  layout->setSizeConstraint(QLayout::SetFixedSize);
  show();
}

void windowRebuild::progress(int32_t checked) {
  checkedFiles = checked;
  ProgressWheel1->setToolTip(QStringLiteral("%1 files checked").arg(checked));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quillet
