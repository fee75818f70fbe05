#pragma once
// Small operations the application object offers the rest of the program: the check of a user
// name, the node's cipher factory, the classic list style, the settings' time units, opening the
// web link under the caret, and the trigger of the automatic deletion of old Trash mail.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QTextEdit;
class QUrl;
class QWidget;

namespace quillet {

class TextAttributes;
class XJdestinationList;
class XJencryption;

namespace appUtilities {

// Whether `name` may be the user's name. A name that a known destination already carries (in any
// letter case) is taken, unless it is only a change of letter case of the user's own name
// `myname`; names are checked against the system's name rule. `destinations` may be null (the
// first run, before the node exists). With showAlerts the refusal is shown as a note alert.
// The empty name passes: the dialogs ask for one.
bool validateName(XJdestinationList* destinations, const QString& myname, const QString& name,
                  bool showAlerts);

// The standard cipher, keyed with `netPass`, for the type "std" in any letter case; otherwise
// null with `error` set to "unknown encryption type".
std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type, QString& error,
                                                      const QString& netPass);

// Geneva (or its substitute), 10 points, bold.
void setClassicListStyle(QWidget* list);

// 0 minutes, 1 hours, 2 days, 3 weeks, 4 months (30.5 days), 5 seconds; 0 for any other code.
double timeUnitsToSeconds(int32_t unit);

// The address a link text stands for: "http://" before a "www." name, "mailto:" before a mail
// address; only http, https, ftp and mailto addresses. An invalid URL for anything else.
QUrl linkURL(const QString& text);

// When the caret (or the selection's start) lies in a run shown in the web-link style, selects
// the whole run, opens it through `open` (when it makes a valid link) and returns true. False,
// with the selection unchanged, when it does not, or when the caret is at the end of the text.
bool showSelectedURL(QTextEdit* field, const TextAttributes& webLink,
                     const std::function<void(const QUrl&)>& open);

// With "trashOptions" above 0 (hours), deletes the Trash mail older than that
// (`deleteMailOlderThan(hours, 3)`); any other value deletes nothing.
void autoDeleteOldMail(
    int32_t trashOptions,
    const std::function<void(double hours, int32_t folder)>& deleteMailOlderThan);

}  // namespace appUtilities
}  // namespace quillet
