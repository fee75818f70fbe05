#pragma once
// The program as a whole: which program is in front, bringing this one forward, and hiding and
// showing it. Hiding unmaps the program's windows and showing maps them again in their places;
// no window is ever moved off screen. Without a system tray the window registered with
// setWindowKeptWhenHidden is minimised instead of unmapped, so that the task bar still leads
// back to the program.
//
// Whether another copy of the program runs is singleInstance's business (core/singleInstance.h).
// Main thread only.
#include <QtGlobal>
#include <optional>

class QWidget;

namespace quillet::ProcessDeclares {

// A program as the hide-and-lock handler remembers it: this process's id, or otherProcess for a
// program other than this one, which a window system does not let us name or raise. No value
// stands for no program.
using processSerialNumber = std::optional<qint64>;
inline constexpr qint64 otherProcess = 0;

// This program.
processSerialNumber GetCurrentMacProcess();

// This program when it is the active one, else otherProcess.
processSerialNumber GetFrontMacProcess();

// Brings the program `psn` names to the front: this one as ProcessBringAppToFront does, with its
// frontmost window alone when `frontWindowOnly`. Nothing for no value or another program.
void BringMacProcessToFront(const processSerialNumber& psn, bool frontWindowOnly = false);

// Brings this program to the front, showing it first when it is hidden: with a window given
// only the program's frontmost window is raised and activated, with none all its visible
// windows are raised in their order and the frontmost one is activated.
void ProcessBringAppToFront(QWidget* window);

// Shows (true) or hides (false) the program with all its windows.
void ShowHideMyCarbonProcess(bool visible);
void ProcessShowHideApp(bool visible);

// Whether the program is shown, that is not hidden by ProcessShowHideApp.
bool isCarbonAppVisible();

// The window that stays minimised on the task bar while the program is hidden on a desktop
// without a system tray; null for none.
void setWindowKeptWhenHidden(QWidget* window);

}  // namespace quillet::ProcessDeclares
