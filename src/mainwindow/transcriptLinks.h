#pragma once
// The links of a transcript view and a click on one. The table `URLpos` holds two entries per
// link, in text order: its start (the 0-based position of its first character) and start +
// length + 1. A press over a link starts a link click; the release that follows selects the link
// and opens it when it came less than 3 pixels from the press in each direction.
//
// Headless: the view tells it which character is under the pointer. Event-loop thread only.
#include <QList>
#include <cstdint>
#include <optional>

namespace quillet {

class transcriptLinks {
 public:
  // A link as a range of the view's text.
  struct range {
    int32_t start = 0;
    int32_t length = 0;
  };
  // What a release does: the link to select, and whether it opens.
  struct release {
    range link;
    bool open = false;
  };

  // Adds a link found in text just appended; links arrive in text order.
  void addLink(int32_t start, int32_t length);
  // Forgets every link: the text they were found in is gone. A link click in progress is
  // dropped, so its release does nothing.
  void clear();
  const QList<int32_t>& table() const { return URLpos; }

  // The index in the table of the start entry of the link over `character` (the 0-based position
  // of the character under the pointer; -1 for none), or -1.
  int32_t hitTest(int32_t character) const;

  // A press at (x, y) over `character`: true when it hits a link, which it remembers.
  bool mouseDown(int32_t character, int32_t x, int32_t y);
  // Whether a link click waits for its release.
  bool pressed() const { return clickPending; }
  // The release of the pressed link at (x, y); none when no link click waits or the table no
  // longer holds the link pressed.
  std::optional<release> mouseUp(int32_t x, int32_t y);

  // A release this close to its press, in each direction, opens the link.
  static constexpr int32_t clickDistance = 3;

 private:
  QList<int32_t> URLpos;
  int32_t URLindex = 0;
  int32_t Xpos = 0;
  int32_t Ypos = 0;
  bool clickPending = false;
};

}  // namespace quillet
