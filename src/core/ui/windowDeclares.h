#pragma once
// The program's windows as a whole: their front-to-back order, minimising and zooming one, and
// bringing the visible ones forward. Windows are top-level widgets other than menus, tool tips,
// splash screens and the window Qt docks in the system tray for a tray icon. Main thread only.
#include <QList>

class QWidget;

namespace quillet::windowDeclares {

// The program's windows from the frontmost to the backmost, hidden ones included. The order is
// the order in which they were last shown or activated, the closest a program gets to the
// window manager's stacking order; windows never shown come last.
QList<QWidget*> windowList();

// Whether `widget` is one of the program's windows: a top-level widget other than a menu, a tool
// tip or a splash screen.
bool isProgramWindow(const QWidget* widget);

// Minimises the window (it stays on the task bar). Nothing for a null window.
void SetWindowCollapsed(QWidget* window);

// Toggles the window between maximised and its normal size and place, as a title bar's zoom
// button does. Nothing for a null window.
void setCarbonWindowZoomed(QWidget* window);

// Raises every visible window, from the backmost to the frontmost, so that they come forward in
// their order. Hidden windows stay hidden; the active window stays active and in front of the
// others.
void bringVisibleCarbonWindowsForward();

// Shows the window, out of the task bar when it was minimised (maximised again if it was), in
// front of the others and active. Nothing for a null window.
void SelectWindow(QWidget* window);

// Whether the window is the active window. False for a null window.
bool isCarbonWindowActive(QWidget* window);

}  // namespace quillet::windowDeclares
