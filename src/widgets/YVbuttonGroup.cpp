/*
 * Captions a set of buttons with the names in a store's order and lays them out in as many rows as
 * a given width needs. The constructor fixes each button's width, which resizeButtons later reads
 * back to wrap the rows. When the number of row breaks changes, the client is asked for room, and
 * extraRows carries what it granted into the next call.
 */
#include "widgets/YVbuttonGroup.h"

#include <cmath>

#include "core/betaStuff.h"
#include "core/preferencesOrdered.h"
#include "widgets/buttonRowLayout.h"
#include "widgets/controlPlacement.h"

namespace quillet {

namespace {

// Quick-reply names are the user's text: a "&" is shown, never taken as a shortcut mark.
QString escapedCaption(const QString& name) {
  QString text = name;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// Undoes the escaping: "R&D" is set as "R&&D" and comes back as "R&D".
QString YVbuttonGroup::captionOf(const QPushButton& button) {
  return button.text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

YVbuttonGroup::YVbuttonGroup(preferencesOrdered& theZibs,
                             std::vector<std::unique_ptr<QPushButton>> buttons,
                             YVbuttonGroupClient& theClient, int32_t theExtraRows,
                             int32_t spaceBetween, int32_t extraWidth, int32_t rowHeight)
    : extraRows(theExtraRows),
      buttonRowHeight(rowHeight),
      buttonSpaceBetween(spaceBetween),
      buttonExtraWidth(extraWidth),
      buttonList(std::move(buttons)),
      zibs(theZibs),
      client(theClient) {
  betaStuff::guarded([&] {
    const auto order = zibs.getOrder();
    if (!order) return;
    const QFontMetrics metrics = client.getGraphics();
    // The hosts make one button per quick reply; a short list is not read past its end.
    const int32_t count = std::min<int32_t>(order->len(), static_cast<int32_t>(buttonList.size()));
    for (int32_t i = 0; i < count; ++i) {
      const QString name = order->get(i).toString();
      QPushButton& button = *buttonList[static_cast<size_t>(i)];
      button.setVisible(true);
      button.setText(escapedCaption(name));
      // Measures the plain name, since the escaped "&&" is drawn as a single "&".
      const int32_t width =
          static_cast<int32_t>(std::ceil(metrics.horizontalAdvance(name))) + buttonExtraWidth;
      button.resize(width, button.height());
      // A gap is counted after each button, the last included: widths 70 and 50 with a gap of 10
      // add 140.
      singleRowWidth += width + buttonSpaceBetween;
    }
  });
}

YVbuttonGroup::~YVbuttonGroup() {
  betaStuff::guarded([&] { buttonList.clear(); });
}

void YVbuttonGroup::resizeButtons(int32_t top, int32_t left, int32_t width) {
  betaStuff::guarded([&] {
    if (buttonList.empty()) return;
    std::vector<int32_t> widths;
    for (const auto& button : buttonList) widths.push_back(button->width());
    const auto rows = buttonRowLayout::wrap(widths, width, buttonSpaceBetween);
    int32_t granted = 0;
    if (rows.breaks != extraRows) {
      // The client may grant less than asked. With extraRows 1 and 3 breaks it is asked for 2; if
      // it grants 1, extraRows becomes 2. A negative number gives rows back.
      granted = client.makeRoom(rows.breaks - extraRows, *this);
      extraRows += granted;
    }
    for (size_t i = 0; i < buttonList.size(); ++i) {
      QPushButton& button = *buttonList[i];
      const int32_t row = rows.row[i];
      placeControl(button,
                   QRect(left + rows.offsets[static_cast<size_t>(row)] + rows.x[i],
                         top + (row - granted) * buttonRowHeight, button.width(), button.height()));
    }
  });
}

void YVbuttonGroup::enable(bool on) {
  betaStuff::guarded([&] {
    for (const auto& button : buttonList) button->setEnabled(on);
  });
}

void YVbuttonGroup::setVisible(bool on) {
  betaStuff::guarded([&] {
    for (const auto& button : buttonList) button->setVisible(on);
  });
}

void YVbuttonGroup::lockBottom(bool on) {
  betaStuff::guarded([&] { lockedBottom = on; });
}

}  // namespace quillet
