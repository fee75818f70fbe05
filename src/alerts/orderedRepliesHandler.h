#pragma once
// The list editor's handler for the quick replies and the automatic replies: which store, window
// key, title and duplicate-name text, and what follows OK (the AutoReplies menu is rebuilt; the
// main window's row of quick-reply buttons is rebuilt).
#include <functional>

#include "widgets/preferencesOrderedStdHandler.h"

namespace quillet {

class orderedRepliesHandler : public preferencesOrderedStdHandler {
 public:
  // `store` must outlive the handler.
  orderedRepliesHandler(preferencesOrdered& store, QString winStateKey, QString title,
                        QString duplicateNameText, std::function<void()> afterOK)
      : store(store),
        stateKey(std::move(winStateKey)),
        windowTitle(std::move(title)),
        duplicateText(std::move(duplicateNameText)),
        afterOK(std::move(afterOK)) {}

  QString winStateKey() override { return stateKey; }
  preferencesOrdered& thePrefs() override { return store; }
  QString title() override { return windowTitle; }
  QString duplicateNameText() override { return duplicateText; }
  void finished() override {
    if (afterOK) afterOK();
  }
  void cancelled() override {}

 private:
  preferencesOrdered& store;
  QString stateKey;
  QString windowTitle;
  QString duplicateText;
  std::function<void()> afterOK;
};

}  // namespace quillet
