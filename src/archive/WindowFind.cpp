/*
 * Builds a modal search dialog and runs it to an answer. The constructor creates and wires the
 * controls; init then fills them from the caller's text and the settings, blocks in exec, and
 * writes back after it returns. The button handlers only end that wait, and the ok flag carries
 * the answer from them to init. Escape goes through QDialog's own rejection, so it leaves ok as it
 * was, like Cancel.
 */
#include "archive/WindowFind.h"

#include "core/betaStuff.h"
#include "core/preferences.h"
#include "widgets/anchorLayout.h"

namespace quillet {

namespace {
const QString kMatchCase = QStringLiteral("findMatchCase");
const QString kSubjectsOnly = QStringLiteral("findSubjectsOnly");
}  // namespace

WindowFind::WindowFind(preferences& prefs, QWidget* parent) : QDialog(parent), prefs(prefs) {
  setWindowTitle(QStringLiteral("Find"));
  setModal(true);
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  find_txt = new editFieldUndoable;
  find_txt->setMultiLine(false);
  match_case_chk = new QCheckBox(QStringLiteral("Match Text Case"));
  subjects_only_chk = new QCheckBox(QStringLiteral("Search Notes Only"));
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  // Without auto-default, Cancel does not become the default button when it has the focus, so
  // Return still presses OK.
  cancel_but->setAutoDefault(false);
  StaticText1 = new QLabel(QStringLiteral("Search For:"));
  StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(349, 109));
  layout->add(find_txt, {100, 14, 229, 21}, L::lockLeft | L::lockRight | L::lockTop);
  layout->add(match_case_chk, {20, 47, 142, 20});
  layout->add(subjects_only_chk, {20, 70, 142, 20});
  layout->add(ok_but, {260, 69, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(cancel_but, {179, 69, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(StaticText1, {20, 15, 74, 20});
  setMinimumSize(layout->grown(QSize(64, 64)));
  setTabOrder(find_txt, match_case_chk);
  setTabOrder(match_case_chk, subjects_only_chk);
  setTabOrder(subjects_only_chk, ok_but);
  setTabOrder(ok_but, cancel_but);

  connect(find_txt, &QTextEdit::textChanged, this,
          betaStuff::guardedSlot([this] { find_txt_TextChange(); }));
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
}

void WindowFind::buttonEnabled() { ok_but->setEnabled(!find_txt->text().isEmpty()); }

void WindowFind::ok_but_Action() {
  ok = true;
  done(QDialog::Accepted);
}

void WindowFind::cancel_but_Action() { done(QDialog::Rejected); }

bool WindowFind::init(QString& text) {
  find_txt->setText(text);
  find_txt->selectAll();
  // Called directly so that the button is right even if filling the field reports no change, as
  // with an empty text in a new field.
  buttonEnabled();
  match_case_chk->setChecked(prefs.get(kMatchCase).toBool());
  subjects_only_chk->setChecked(prefs.get(kSubjectsOnly).toBool());
  find_txt->setFocus();
  exec();
  if (ok) {
    bool changed = false;
    for (auto [box, key] :
         {std::pair{match_case_chk, kMatchCase}, {subjects_only_chk, kSubjectsOnly}}) {
      // Stored false with the box ticked is a change and is set; stored false with the box clear
      // is skipped, so an OK that alters neither choice saves nothing.
      if (prefs.get(key).toBool() == box->isChecked()) continue;
      prefs.set(key, variant(box->isChecked()));
      changed = true;
    }
    if (changed) prefs.save();
    text = find_txt->text();
  }
  close();
  return ok;
}

}  // namespace quillet
