#pragma once
// The base of the program's windows that reopen where the user left them. A subclass builds its
// controls, then calls Constructor with the window-states store and its state name: a stored
// state is put back (with the repairs of windowState), and a missing or unusable one is made
// from the window as built, stored, and saved within saveDelayMs like a recorded change.
//
// Moves and resizes are recorded into the state, which is the very record the store holds, and
// the store is asked to save within saveDelayMs (preferences::saveSoon). The wait is the
// store's, not the window's: the changes of every window in that span (the steps of a drag, a
// crowd of windows opening together) go to the file in one write. Nothing is recorded while the
// state is being applied, nor while the program is hidden (its windows are unmapped then, which
// says nothing about where the user wants them). A window that goes writes a save still waiting at
// once.
//
// QWidget has a windowState() of its own: inside subclasses name the record quillet::windowState.
// The store must outlive the window. Main thread only.
#include <QTimer>
#include <QWidget>
#include <memory>

#include "widgets/windowState.h"

namespace quillet {

class preferences;

class winStateWindow : public QWidget, public stateWindow {
 public:
  explicit winStateWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
  ~winStateWindow() override;

  // Set by a subclass before Constructor when the stored size is not to be applied.
  bool ignoreSize = false;

  // Applies or makes the state stored under `stateName` (see the file comment).
  void Constructor(preferences& store, const QString& stateName);

  // Records the window's present state into the store and saves it now; nothing while the
  // program is hidden. Windows call it at moments of their own, such as closing.
  void recordState();
  // Writes now a save this window asked the store for that is still waiting (and with it
  // whatever else waits). Nothing when it asked for none, so that a window that goes touches the
  // store only when it has something to write.
  void flushSave();

  std::shared_ptr<quillet::windowState> state() const { return myState; }

  // stateWindow over the content area.
  int32_t Top() override;
  int32_t Left() override;
  int32_t Height() override;
  int32_t Width() override;
  bool Visible() override;
  int32_t MinHeight() override;
  int32_t MinWidth() override;
  void setTop(int32_t top) override;
  void setLeft(int32_t left) override;
  void setHeight(int32_t height) override;
  void setWidth(int32_t width) override;
  void Show() override;
  void Hide() override;

  // How long a recorded change waits at most before the store is written.
  static constexpr int saveDelayMs = 400;

 protected:
  // Sets myState to a new state taken from the window. Extended records override it.
  virtual void makeNewWindowState();
  // True when the stored state is to be rejected: its top above the first screen's available
  // top.
  virtual bool sanityCheck();
  // Whether a stored record is one this window can use; any windowState by default. Anything
  // else under the state name counts as no state.
  virtual bool isOwnState(const std::shared_ptr<quillet::windowState>& state);
  // Events to the subclass: Moved returns true to have the move not recorded; Resized comes
  // first on every resize, also while the state is being applied.
  virtual bool Moved() { return false; }
  virtual void Resized() {}
  // The screens the repairs go by; tests put fake ones here.
  virtual screenLayout screens();

  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // Whether a window made without a stored state is shown (its design's visibility).
  bool visibleByDesign = true;

  preferences* winStates = nullptr;  // not owned
  QString myStateName;
  std::shared_ptr<quillet::windowState> myState;
  bool initializingWinStates = false;

 private:
  bool recording() const;
  void saveSoon();
  bool saveAsked = false;  // since this window's last write
};

}  // namespace quillet
