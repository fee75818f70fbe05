#pragma once
// The line of sayings above the transcript: a one-line label showing a saying picked at random
// from the program's file "Quillet Funnies.txt", another one at each click. Shown or hidden by the
// setting "showFunnies"; while hidden, the controls below it move up into its 18 pixels. A
// missing file turns the setting off.
//
// The file is plain UTF-8 text, one saying a line; CR, LF and CR LF all end lines. The label shows
// plain text. Event-loop thread only.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace quillet {

class preferences;

class funniesLine {
 public:
  // The height the line takes from the controls below it.
  static constexpr int lineHeight = 18;
  // Bytes before a random point that the reading starts, and bytes read.
  static constexpr int lookBack = 80;
  static constexpr int readLength = 160;

  // `label` and `prefs` are not owned and outlive this; `funnyFile` gives the file's path.
  funniesLine(QLabel& label, preferences& prefs, std::function<QString()> funnyFile);

  // A click shows another saying; the click goes on to the label.
  bool funnies_stxt_MouseDown(int x, int y);
  // The label holds a saying from the start, shown or not.
  void funnies_stxt_Open() { getFunny(); }
  // Puts a new saying into the label.
  void getFunny();
  // Shows or hides the line, moving the controls below it; nothing when it is so already.
  void setFunniesVisState(bool visible);

  // A control that moves down by the line's height while the line shows; one that `shrinks`
  // also loses that height, so that its bottom stays.
  void addRoomControl(QWidget* control, bool shrinks);

  // The saying in `window` (bytes read from some point of the file): the first whole line after
  // its first line end. None when the window holds fewer than two line ends.
  static std::optional<QString> sayingIn(const QByteArray& window);
  // The first line of `bytes` (all of it without a line end).
  static QString firstLine(const QByteArray& bytes);

  // Where the reading starts: a number from 0 up to but not 1. Tests fix it.
  std::function<double()> random;
  // Moves a control down by `dTop` and makes it `dHeight` taller, from where the window's layout
  // has it (a hidden control too); the window gives its own. Plain setGeometry when unset.
  std::function<void(QWidget* control, int dTop, int dHeight)> move;

 private:
  struct roomControl {
    QWidget* control;
    bool shrinks;
  };
  void moveControls(int delta);

  QLabel& label;
  preferences& prefs;
  std::function<QString()> funnyFile;
  std::vector<roomControl> room;
};

}  // namespace quillet
