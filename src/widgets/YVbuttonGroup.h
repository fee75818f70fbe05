#pragma once
// One push button per quick reply, laid out in centred rows that wrap to the band's width. The
// host window makes the buttons and handles their presses; the group owns them from then on and
// asks the host for room when the rows it needs change.
#include <QPushButton>
#include <cstdint>
#include <memory>
#include <vector>

#include "widgets/YVbuttonGroupClient.h"

namespace quillet {

class preferencesOrdered;

class YVbuttonGroup {
 public:
  // Gives the buttons, in the store's order, the quick-reply names as captions and widths of
  // their text plus `buttonExtraWidth`, and shows them. `extraRows`: the room the host already
  // has, from the group this one replaces.
  YVbuttonGroup(preferencesOrdered& zibs, std::vector<std::unique_ptr<QPushButton>> buttons,
                YVbuttonGroupClient& client, int32_t extraRows, int32_t buttonSpaceBetween,
                int32_t buttonExtraWidth, int32_t buttonRowHeight);
  // Closes every button.
  ~YVbuttonGroup();
  YVbuttonGroup(const YVbuttonGroup&) = delete;
  YVbuttonGroup& operator=(const YVbuttonGroup&) = delete;

  // Lays the buttons out in the band whose first row begins at `top`; asks the host for room.
  void resizeButtons(int32_t top, int32_t left, int32_t width);
  void enable(bool on);
  void setVisible(bool on);
  // Whether the buttons keep their distance from the window's bottom edge.
  void lockBottom(bool on);
  bool bottomLocked() const { return lockedBottom; }
  int32_t height() const { return buttonRowHeight * (extraRows + 1); }

  const std::vector<std::unique_ptr<QPushButton>>& buttons() const { return buttonList; }
  // The caption a button stands for, as it is stored ("&" not doubled).
  static QString captionOf(const QPushButton& button);

  int32_t extraRows = 0;
  int32_t singleRowWidth = 0;
  const int32_t buttonRowHeight;
  const int32_t buttonSpaceBetween;
  const int32_t buttonExtraWidth;

 private:
  std::vector<std::unique_ptr<QPushButton>> buttonList;
  preferencesOrdered& zibs;
  YVbuttonGroupClient& client;
  bool lockedBottom = false;
};

}  // namespace quillet
