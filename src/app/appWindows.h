#pragma once
// The single windows of the shell that make themselves on first use end with the event loop:
// a window must not outlive the application object.
#include <QCoreApplication>
#include <QWidget>

namespace quillet {

inline void deleteAtQuit(QWidget* window) {
  if (auto* application = QCoreApplication::instance())
    QObject::connect(application, &QCoreApplication::aboutToQuit, window,
                     [window] { delete window; });
}

}  // namespace quillet
