/*
 * Trades height between a window's main text area and its rows of quick-reply buttons. A subclass
 * passes a table of control names, and makeRoom measures the first of them to decide how many rows
 * can be granted, then applies one signed pixel distance down the whole table. The caller gets
 * back the rows granted, which may be fewer than it asked for.
 */
#include "widgets/YVbuttonsRoomClient.h"

#include <optional>

#include "core/betaStuff.h"
#include "widgets/YVbuttonGroup.h"
#include "widgets/buttonRowLayout.h"
#include "widgets/controlPlacement.h"

namespace quillet {

YVbuttonsRoomClient::YVbuttonsRoomClient(YVbuttonsHost& window, const QString& name,
                                         int32_t theMinimum, std::vector<controlChange> theTable)
    : XJwindow(window), className(name), minimum(theMinimum), table(std::move(theTable)) {}

QFontMetrics YVbuttonsRoomClient::getGraphics() {
  // The optional is there because QFontMetrics has no default constructor; an empty one falls back
  // to the default font.
  return betaStuff::guarded(
             betaStuff::failWith(std::nullopt),
             [&] { return std::optional<QFontMetrics>(XJwindow.hostWindow().fontMetrics()); })
      .value_or(QFontMetrics(QFont()));
}

int32_t YVbuttonsRoomClient::makeRoom(int32_t rows, YVbuttonGroup& group) {
  // The table must not be empty. Without its first control there is no height to measure, so
  // nothing moves.
  QWidget* main = XJwindow.control(QString::fromLatin1(table.front().name));
  if (!main) return 0;
  const int32_t granted =
      buttonRowLayout::rowsGranted(rows, group.buttonRowHeight, main->height(), minimum);
  if (granted == 0) return 0;
  // Signed like `granted`: 2 rows of 28 give 56, which shrinks and raises controls; -2 gives -56,
  // which does the reverse.
  const int32_t d = granted * group.buttonRowHeight;
  for (const controlChange& entry : table) {
    QWidget* control = XJwindow.control(QString::fromLatin1(entry.name));
    // A window may lack some of the controls; the others still move.
    if (!control) continue;
    if (entry.what == change::height) {
      moveControlBy(*control, 0, 0, 0, -d);
    } else {
      moveControlBy(*control, 0, -d, 0, 0);
    }
  }
  return granted;
}

XJalertYVButtonsClient::XJalertYVButtonsClient(YVbuttonsHost& window)
    : YVbuttonsRoomClient(window, QStringLiteral("XJalertYVButtonsClient"), 22,
                          {{"Message", change::height},
                           {"open_but", change::top},
                           {"ignore_but", change::top},
                           {"reminder_bvb", change::top},
                           {"save_chk", change::top},
                           {"ZBbuttonsSeparator", change::top}}) {}

// inBox must stay first, as its height alone is held against the 50; dests_lb and v_div change by
// the same distance unmeasured.
XJwindowYVbuttonsClient::XJwindowYVbuttonsClient(YVbuttonsHost& window)
    : YVbuttonsRoomClient(window, QStringLiteral("XJwindowYVbuttonsClient"), 50,
                          {{"inBox", change::height},
                           {"dests_lb", change::height},
                           {"v_div", change::height},
                           {"h_div", change::top},
                           {"outBox", change::top},
                           {"send_but", change::top},
                           {"hangup_but", change::top},
                           {"transferProgressBar", change::top},
                           {"attachments_bvb", change::top},
                           {"transferProgressCaption", change::top},
                           {"zb_pop", change::top},
                           {"ZBbuttonsSeparator", change::top}}) {}

}  // namespace quillet
