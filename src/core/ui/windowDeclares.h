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

// Whether the window's next showing leaves the keyboard where it is (in another program's field,
// say) or takes it as a window shown by the person does. Holds for a window whose native window
// was made already, which the widget attribute alone no longer reaches. Nothing for a null
// window.
void setShowWithoutActivating(QWidget* window, bool quietly);

// Shows a hidden window without taking the keyboard, also a dialog made modal (whose every
// showing Qt otherwise asks the window manager to activate): it shows as an ordinary window, and
// a modal loop run on it later keeps it as it is. `minimised` puts it on the task bar instead.
// Nothing for a null or visible window.
void showQuietly(QWidget* window, bool minimised = false);

// A window that serves no menu commands: the menu bar's shortcuts do nothing while it is in
// front, so that its keys open no other window. Marked once, for its whole life.
void setTakesNoCommands(QWidget* window);
bool takesCommands(const QWidget* window);

}  // namespace quillet::windowDeclares
