#pragma once
// For tests only: a logger that keeps its lines in memory, installed as the application's log
// while it lives. Only entries up to `level` are kept, so a test can ask for faults alone.
#include <QStringList>

#include "core/appContext.h"
#include "core/logger.h"

namespace quillet {

class testLog : public logView {
 public:
  explicit testLog(int level = 3) {
    log.logLevel = level;
    log.myEditField = this;
    theApp().theLog = &log;
  }
  ~testLog() override { theApp().theLog = nullptr; }

  // The lines logged so far, each as category, TAB, text.
  QStringList lines() const {
    QStringList result;
    for (const QString& line : content.split('\r', Qt::SkipEmptyParts))
      result << line.section('\t', 2);
    return result;
  }

  QString text() const override { return content; }
  void setText(const QString& t) override { content = t; }

  logger log;
  QString content;
};

}  // namespace quillet
