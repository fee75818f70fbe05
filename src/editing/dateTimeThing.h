#pragma once
// The date and time entry fields: a line field that shows its core's text and selection and
// hands it every key, click and focus change. The core decides everything; the Edit menu's
// command keys reach it through the bar.
#include <QLineEdit>
#include <QLocale>
#include <QWidget>
#include <memory>

#include "editing/dateThingCore.h"
#include "editing/qtEditFieldHost.h"
#include "editing/timeThingCore.h"
#include "widgets/menuHandlingControl.h"

namespace quillet {

class dateTimeThing : public QLineEdit, public menuHandlingControl {
  Q_OBJECT
 public:
  ~dateTimeThing() override;
  // Undo, Redo, Copy and Paste of the Edit menu, through the core.
  bool hasMenuHandler(const QString& name) const override;
  bool menuHandler(const QString& name) override;
  void EnableMenuItems(const itemLookup& item) override;
  dateTimeThingCore& core() { return *myCore; }
  // Runs the opening sequence; the owner connects to the events first.
  void open() { myCore->open(); }

 signals:
  void moreOpen();
  void valueChanged();

 protected:
  dateTimeThing(QWidget* parent, std::unique_ptr<dateTimeThingCore> (*make)(dateTimeHost&));
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  class host;
  std::unique_ptr<host> myHost;
  std::unique_ptr<dateTimeThingCore> myCore;
};

class dateThing : public dateTimeThing {
  Q_OBJECT
 public:
  explicit dateThing(QWidget* parent = nullptr);
  dateThingCore& date() { return static_cast<dateThingCore&>(core()); }
};

class timeThing : public dateTimeThing {
  Q_OBJECT
 public:
  explicit timeThing(QWidget* parent = nullptr);
  timeThingCore& time() { return static_cast<timeThingCore&>(core()); }
};

// Up and down arrows that step the field they are attached to.
class dateTimeArrows : public QWidget {
  Q_OBJECT
 public:
  explicit dateTimeArrows(QWidget* parent = nullptr);
  void attachTo(dateTimeThing& field) { myDateTimeThing = &field.core(); }
  void up();
  void down();

 private:
  increaseDecreasable* myDateTimeThing = nullptr;
};

}  // namespace quillet
