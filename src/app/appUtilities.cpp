/*
 * Free functions that keep no state between calls: each works from its arguments and, at most,
 * changes the widget, error text or callback it is handed. Refusals are told through return
 * values, such as false, a null pointer, 0 or an invalid URL, and validateName can also raise an
 * alert. showSelectedURL finds a link by its look in the document, then passes its text through
 * linkURL, so the scheme check there decides what reaches the opener.
 */
#include "app/appUtilities.h"

#include <QFont>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include "core/RegExStuff.h"
#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/nameRules.h"
#include "directory/XJdestinationList.h"
#include "transport/XJencryptionStandard.h"

namespace quillet::appUtilities {

bool validateName(XJdestinationList* destinations, const QString& myname, const QString& name,
                  bool showAlerts) {
  if (destinations) {
    if (auto known = destinations->getDestination(name)) {
      // The listed spelling must differ too: with own name "Me" listed, "ME" passes as a change of
      // case, while "Me" itself counts as in use.
      const bool caseOfOwnName =
          known->name != name && name.compare(myname, Qt::CaseInsensitive) == 0;
      if (!caseOfOwnName) {
        if (showAlerts)
          SystemAlerts::SystemAlert(SystemAlerts::noteAlert,
                                    QStringLiteral("That name is already in use."),
                                    QStringLiteral("Please choose a different name."));
        return false;
      }
    }
  }
  // Peers refuse a name beyond the name rule's length, so such a name is refused here too.
  const bool badCharacters =
      RegExStuff::REsearch(name, QStringLiteral("[^a-zA-Z0-9,. '-]")).has_value();
  // The empty name must skip the name rule to pass; it has no characters for the search above to
  // find.
  if (badCharacters || (!name.isEmpty() && !nameRules::isValidUserName(name))) {
    if (showAlerts)
      SystemAlerts::SystemAlert(SystemAlerts::noteAlert, QStringLiteral("Invalid name."),
                                QStringLiteral("Names may only contain numbers and letters."));
    return false;
  }
  return true;
}

std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type, QString& error,
                                                      const QString& netPass) {
  // On success `error` keeps whatever the caller had in it, so the returned pointer is the result
  // to test.
  if (type.compare(QLatin1String("std"), Qt::CaseInsensitive) == 0)
    return std::make_shared<XJencryptionStandard>(netPass);
  error = QStringLiteral("unknown encryption type");
  return nullptr;
}

void setClassicListStyle(QWidget* list) {
  if (!list) return;
  QFont font(QStringLiteral("Geneva"));
  font.setPointSize(10);
  font.setBold(true);
  list->setFont(font);
}

double timeUnitsToSeconds(int32_t unit) {
  switch (unit) {
    case 0:
      return 60;
    case 1:
      return 3600;
    case 2:
      return 86400;
    case 3:
      return 604800;
    case 4:
      return 2635200;
    case 5:
      return 1;
    default:
      return 0;
  }
}

// Prefixes are added first and the scheme is judged last, so text that gains no prefix and names
// no scheme, such as "example.org", ends as an invalid URL. Strict parsing rejects malformed
// addresses rather than repairing them.
QUrl linkURL(const QString& text) {
  QString address = text.trimmed();
  if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
    address.prepend(QLatin1String("http://"));
  else if (!address.contains(QLatin1String("://")) &&
           !address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) &&
           address.contains(QLatin1Char('@')))
    address.prepend(QLatin1String("mailto:"));
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                       scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
  return url.isValid() && allowed ? url : QUrl();
}

bool showSelectedURL(QTextEdit* field, const TextAttributes& webLink,
                     const std::function<void(const QUrl&)>& open) {
  if (!field) return false;
  QTextDocument* doc = field->document();
  const int length = doc->characterCount() - 1;  // without the closing paragraph mark
  const QColor linkColor(webLink.theColor.r, webLink.theColor.g, webLink.theColor.b);
  // The style of the character that starts at `pos`.
  auto isLink = [&](int pos) {
    // Also keeps pos + 1 a valid cursor position: a cursor reports the format of the character
    // before it, hence the step of one below.
    if (pos < 0 || pos >= length) return false;
    QTextCursor c(doc);
    c.setPosition(pos + 1);
    const QTextCharFormat f = c.charFormat();
    return f.fontUnderline() && f.foreground().color() == linkColor;
  };
  // The selection's start, not the caret: after a successful call the caret stands behind the
  // link, yet a second call still finds it.
  const int s = field->textCursor().selectionStart();
  if (s >= length || !isLink(s)) return false;
  int b = s;
  while (b >= 1 && isLink(b - 1)) --b;
  // The run is [b, e), with e one past its last character.
  int e = s + 1;
  while (e < length && isLink(e)) ++e;
  QTextCursor select(doc);
  select.setPosition(b);
  select.setPosition(e, QTextCursor::KeepAnchor);
  field->setTextCursor(select);
  const QUrl url = linkURL(select.selectedText());
  // True tells that a link run was found and selected, even if its text made no URL to open.
  if (url.isValid() && open) open(url);
  return true;
}

void autoDeleteOldMail(int32_t trashOptions,
                       const std::function<void(double, int32_t)>& deleteMailOlderThan) {
  // An empty callback is passed over, since calling an empty std::function throws.
  if (trashOptions > 0 && deleteMailOlderThan) deleteMailOlderThan(trashOptions, 3);
}

}  // namespace quillet::appUtilities
