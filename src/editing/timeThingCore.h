#pragma once
// The time field: a time of day in 12-hour form, 09:05 PM, or with seconds 09:05:07 PM.
#include <QDateTime>
#include <QTime>

#include "editing/dateTimeThingCore.h"

namespace quillet {

class timeThingCore : public dateTimeThingCore {
 public:
  using nowSource = std::function<QTime()>;
  explicit timeThingCore(dateTimeHost& host, nowSource now = {});

  // 2: hour, minute and AM/PM; 3: with seconds. The next fill shows the new layout.
  void init(int lastSubField);
  void fillWithSpecifiedInfo(double totalSeconds) override;
  void fillWithSpecifiedInfo(const QTime& time);
  void fillWithTodaysInfo() override;
  // Sets the shown time of day on `date`, keeping its day; leaves it alone when the text does
  // not parse.
  void getTime(QDateTime& date) const;
  void increaseSelectedField() override { step(1); }
  void decreaseSelectedField() override { step(-1); }

  // Check and repair a text of the layout: a missing blank before the marker is put in, the
  // marker is put in capitals, anything after the layout is cut off. The hour comes out in
  // 24-hour form. The numbers are written only when the marker was read.
  bool parseTimeNoSec(QString& text, int& hour, int& minute) const;
  bool parseTimeSec(QString& text, int& hour, int& minute, int& second) const;
  bool parseTime(QString& text) const;

 protected:
  void init() override { init(2); }
  void checkText() override;
  void doTyping(const QString& key) override;

 private:
  void step(int by);
  bool parseLayout(QString& text, bool seconds, int& hour, int& minute, int& second) const;

  QString secondsDivider;
  nowSource now;
};

}  // namespace quillet
