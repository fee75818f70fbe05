#pragma once
// The button-group client of a window whose quick-reply rows lie at its bottom below a
// separator: room for more rows is taken from the window's main text area, and the controls
// between that area and the separator move up by as much; rows given back do the reverse. The
// window keeps its size. Subclasses give the window's table of controls and the text area's
// minimum height.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "widgets/YVbuttonGroupClient.h"

namespace quillet {

// The window, as its button-group client sees it.
class YVbuttonsHost {
 public:
  virtual ~YVbuttonsHost() = default;
  // The window's control of that name; null when it has none.
  virtual QWidget* control(const QString& name) = 0;
  // The window itself, whose font measures captions.
  virtual QWidget& hostWindow() = 0;
};

class YVbuttonsRoomClient : public YVbuttonGroupClient {
 public:
  enum class change { height, top };
  struct controlChange {
    const char* name;
    change what;
  };

  QFontMetrics getGraphics() override;
  int32_t makeRoom(int32_t rows, YVbuttonGroup& group) override;

  YVbuttonsHost& XJwindow;

 protected:
  // The first control of `table` is the main text area that gives up the height.
  YVbuttonsRoomClient(YVbuttonsHost& window, const QString& className, int32_t minimum,
                      std::vector<controlChange> table);

 private:
  const QString className;
  const int32_t minimum;
  const std::vector<controlChange> table;
};

// The incoming-alert window's client: the message text keeps at least 22 pixels.
class XJalertYVButtonsClient : public YVbuttonsRoomClient {
 public:
  explicit XJalertYVButtonsClient(YVbuttonsHost& window);
};

// The main window's client: the transcript keeps at least 50 pixels.
class XJwindowYVbuttonsClient : public YVbuttonsRoomClient {
 public:
  explicit XJwindowYVbuttonsClient(YVbuttonsHost& window);
};

}  // namespace quillet
