/*
 * Each view keeps its state in plain public fields, so a test can preset what the getters report
 * and read afterwards what the setters stored, with no widget behind them.
 */
#pragma once
// For tests only: a bar and a caption that record what the progress code does to them.
#include "core/progressBarView.h"
#include "core/staticTextView.h"

namespace quillet {

class fakeProgressBar : public progressBarView {
 public:
  int barWidth = 200;
  int barMaximum = 100;
  int barValue = 0;
  bool visible = false;
  // Counts calls, not changes: setValue(5) made twice leaves barValue at 5 and adds 2 here, so a
  // test can spot redundant writes.
  int valueWrites = 0;

  int width() const override { return barWidth; }
  int maximum() const override { return barMaximum; }
  void setMaximum(int m) override { barMaximum = m; }
  int value() const override { return barValue; }
  void setValue(int v) override {
    barValue = v;
    ++valueWrites;
  }
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
};

class fakeCaption : public staticTextView {
 public:
  QString caption;
  bool visible = false;

  QString text() const override { return caption; }
  void setText(const QString& t) override { caption = t; }
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
};

}  // namespace quillet
