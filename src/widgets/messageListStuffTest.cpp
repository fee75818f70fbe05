#include <gtest/gtest.h>

#include "core/list.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJmessage.h"
#include "widgets/messageListStuff.h"

namespace quillet {
namespace {

using namespace messageListStuff;

TEST(messageListStuff, dateKeysAreFixedWidthAndOrderAsText) {
  struct row {
    double seconds;
    const char* key;
  };
  for (const row& r : {row{0, "000000000"}, row{59.9, "000000059"}, row{-5, "000000000"},
                       row{3786825600.0, "3786825600"}, row{3786825659.0, "3786825659"}}) {
    EXPECT_EQ(dateKey(r.seconds), r.key) << r.seconds;
  }
  // Two messages of the same minute still order by their seconds.
  EXPECT_LT(dateKey(3786825601), dateKey(3786825659));
}

TEST(messageListStuff, rowCellsFromAnEnvelope) {
  XJenvelope received("id1", "Ann", 3786825600.0, "Lunch?", 7, false);
  received.enclosures = 3;
  received.iconIndex = 0;
  auto cells = cellsFor(
      received, [](int32_t f) { return f == 7 ? QString("Work") : QString(); },
      [](double s) { return QString::number(s, 'f', 0); });
  EXPECT_EQ(cells.text[kColStatus], "0");
  EXPECT_EQ(cells.text[kColIcon], "0");
  EXPECT_EQ(cells.text[kColFolder], "Work");
  EXPECT_EQ(cells.text[kColWho], "Ann");
  EXPECT_EQ(cells.text[kColDate], "3786825600");
  EXPECT_EQ(cells.text[kColNotes], "Lunch?");
  EXPECT_EQ(cells.text[kColClip], "e");
  EXPECT_EQ(cells.text[kColID], "id1");
  EXPECT_EQ(cells.text[kColDateKey], "3786825600");
  EXPECT_FALSE(cells.whoItalic);

  XJmessage m;
  m.set("id", "id2");
  list to;
  to.append("Bob");
  XJenvelopeDelivery sent(m, "s", to, &to, 10);
  sent.date = 100;
  sent.enclosures = 0;
  sent.delay = 3786900000.0;  // deferred: shown and sorted by its send time
  auto deferred = cellsFor(sent, {});
  EXPECT_EQ(deferred.text[kColDateKey], "3786900000");
  EXPECT_EQ(deferred.text[kColIcon], " ");
  EXPECT_EQ(deferred.text[kColClip], "d");
  EXPECT_EQ(deferred.text[kColFolder], "");
  EXPECT_TRUE(deferred.whoItalic);
  sent.delay = 0;
  EXPECT_EQ(cellsFor(sent, {}).text[kColDateKey], "000000100");
  EXPECT_EQ(attachmentMark(-1), "");
}

TEST(messageListStuff, equalTextsFallBackToTheLastDateDirection) {
  struct row {
    const char *a, *b, *keyA, *keyB;
    int32_t lastDate, direction, result;
  };
  const row rows[] = {
      {"ann", "Bob", "2", "1", 1, 1, -1},   // text decides, case ignored
      {"Bob", "ann", "1", "2", -1, -1, 1},  // text decides whatever the directions
      {"Ann", "ann", "1", "2", 1, 1, -1},   // equal text: older first for date direction 1
      {"Ann", "ann", "1", "2", 1, -1, 1},   // ...and stays older first once reversed
      {"Ann", "ann", "1", "2", -1, 1, 1},   // newest first for date direction -1
      {"Ann", "ann", "2", "1", -1, -1, 1},
      {"Ann", "ann", "1", "2", 0, 1, 0},  // no date sort yet: equal
      {"Ann", "ann", "5", "5", 1, 1, 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(compareRows(r.a, r.b, r.keyA, r.keyB, r.lastDate, r.direction), r.result)
        << r.a << " " << r.b << " " << r.keyA << r.keyB << " " << r.lastDate << r.direction;
  }
}

TEST(messageListStuff, widthsCountTextAndStatusPictures) {
  EXPECT_EQ(widthsString(true, 90, 120, 130), "0,0,90,120,130,*,18,0,0");
  EXPECT_EQ(widthsString(false, 90, 120, 130), "0,0,0,120,130,*,18,0,0");
  EXPECT_EQ(countText(12, 0), "Transcripts: 12 ");
  EXPECT_EQ(countText(12, 3), "Transcripts: 12 (3 unread)");
  EXPECT_EQ(countText(0, 0), "Transcripts: 0 ");
  EXPECT_EQ(statusPictureName("0"), "statusUnread");
  EXPECT_EQ(statusPictureName("13"), "statusReminder");
  EXPECT_EQ(statusPictureName("6"), "");
  EXPECT_EQ(statusPictureName("11"), "");
  EXPECT_EQ(statusPictureName("99"), "");
}

}  // namespace
}  // namespace quillet
