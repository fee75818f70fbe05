#pragma once
// Whether the program starts when the user logs in, and whether it then hides itself. The main
// settings keep it under "startupState" as the typed record "stus";
// startupItemsUtils::startupItemsUtilsSetStartupState carries it to the desktop's autostart.
#include <QString>

#include "core/Serializable.h"

namespace quillet {

class startupItemsState : public Serializable {
 public:
  bool launch = false;        // started at login
  bool inBackground = false;  // hides itself when it was started at login

  startupItemsState() = default;
  startupItemsState(bool launch, bool inBackground) : launch(launch), inBackground(inBackground) {}

  // Two typed lines, each with CR LF: launch, inBackground.
  QString serialize() override;
  // A missing line, or one of another kind, leaves its flag false; always true.
  bool unserialize(const QString& text) override;
  QString type() override { return QStringLiteral("stus"); }

  bool operator==(const startupItemsState& o) const {
    return launch == o.launch && inBackground == o.inBackground;
  }
};

}  // namespace quillet
