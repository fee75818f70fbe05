#pragma once
// The date field: day, month and two-digit year in the order and with the dividers of the
// locale's short date (month/day/year with slashes where that format is not three numbers with
// the year last). Two-digit years are read within 50 years of today.
#include <QDate>
#include <QLocale>
#include <optional>

#include "editing/dateTimeThingCore.h"

namespace quillet {

class dateThingCore : public dateTimeThingCore {
 public:
  using todaySource = std::function<QDate()>;
  dateThingCore(dateTimeHost& host, const QLocale& locale, todaySource today = {});

  void fillWithSpecifiedInfo(double totalSeconds) override;
  void fillWithSpecifiedInfo(const QDate& date);
  void fillWithTodaysInfo() override;
  // The shown date; invalid only before the field has opened.
  QDate getDate() const;
  // From now on the value is the last second of the shown day.
  void makeEndDate() { amEndDate = 1; }
  void increaseSelectedField() override { step(1); }
  void decreaseSelectedField() override { step(-1); }

  // The field's text for a date.
  QString getShortDate(const QDate& date) const;
  // A date typed, pasted or shown in the field's order; nullopt when it is none.
  std::optional<QDate> parseDate(const QString& text) const;
  // Pads one-digit numbers with a leading zero.
  QString formatted(QString text) const;
  bool dayFirst() const { return dayMonthOrder; }
  int dayField() const { return defaultField; }
  QString dividers() const { return firstDivider + lastDivider; }

  int amEndDate = 0;

 protected:
  void init() override {}
  void checkText() override;
  void doTyping(const QString& key) override;
  void formatText() override { setText(formatted(text())); }

 private:
  void step(int by);
  double midnightSeconds(const QDate& date) const;

  bool dayMonthOrder = false;
  todaySource today;
};

}  // namespace quillet
