#include "app/WindowXJInternalError.h"

#include <QApplication>
#include <QGuiApplication>

#include "app/appResources.h"
#include "core/betaStuff.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowXJInternalError::WindowXJInternalError(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Internal Error"));
  setModal(true);
  QFont font = QGuiApplication::font();
  font.setPointSize(12);
  setFont(font);
  auto* layout = new anchorLayout(this, QSize(296, 123));
  using L = anchorLayout;

  Canvas1 = new QLabel;
  Canvas1->setPixmap(appResources::logoSmall());  // Canvas1_Open
  layout->add(Canvas1, QRect(10, 8, 32, 32));
  StaticText1 = new QLabel(QStringLiteral("An internal error has occurred."));
  layout->add(StaticText1, QRect(54, 13, 220, 21));
  error_txt = new QLabel(QStringLiteral("Error: "));
  // The report may quote what a peer sent: shown as it is, never as markup.
  error_txt->setTextFormat(Qt::PlainText);
  layout->add(error_txt, QRect(20, 52, 263, 20));
  quit_but = new QPushButton(QStringLiteral("Quit"));
  quit_but->setDefault(true);
  layout->add(quit_but, QRect(198, 83, 78, 20), L::lockRight | L::lockBottom);
  // The error's text comes later and can make the box wider.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  QObject::connect(quit_but, &QPushButton::clicked, this,
                   betaStuff::guardedSlot([this] { quit_but_Action(); }));
}

void WindowXJInternalError::show(const QString& text) {
  WindowXJInternalError box(QApplication::activeWindow());
  box.init(text);
}

void WindowXJInternalError::init(const QString& text) {
  betaStuff::guarded([&] {
    error_txt->setText(QStringLiteral("Internal Error: $").replace(QLatin1Char('$'), text));
    exec();
    close();
  });
}

// The box only closes: the reporter that showed it ends the program, with its failure code.
void WindowXJInternalError::quit_but_Action() { done(QDialog::Rejected); }

}  // namespace quillet
