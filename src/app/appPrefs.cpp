// The application's reactions to the settings it listens to: each change is carried into the
// running system at once, whether it came from a window or from control mail. At start-up the
// stores replay some keys with the stored value as both the new and the old value, which the
// reactions take as an order to apply it.
#include <functional>

#include "app/QuilletMessenger.h"
#include "app/app.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appScanHost.h"
#include "app/logWindowView.h"
#include "archive/ZQfolders.h"
#include "archive/archiveWindowView.h"
#include "core/TextAttributes.h"
#include "core/ZQnetworking.h"
#include "core/logger.h"
#include "core/startupItemsState.h"
#include "core/startupItemsUtils.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/mainWindowView.h"
#include "messaging/XJmessengerServer.h"
#include "spelling/SpellerStuff.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "widgets/messageListMessenger.h"

namespace quillet {

namespace {

using reaction = std::function<void(app&, const variant&, const variant&)>;

// A reaction that needs the main window; nothing happens while it does not exist.
reaction onMain(void (mainWindowView::*set)(bool)) {
  return [set](app& a, const variant& v, const variant&) {
    if (a.theMainWin) (a.theMainWin.get()->*set)(v.toBool());
  };
}

// Restyles the runs of the old style in both transcripts (header and link styles).
void replaceInTranscripts(app& a, const variant& newValue, const variant& oldValue) {
  const auto now = newValue.as<TextAttributes>();
  const auto before = oldValue.as<TextAttributes>();
  if (!now || !before) return;
  if (a.theMainWin) a.theMainWin->replaceTranscriptStyle(*before, *now);
  if (a.theArchivesWin) a.theArchivesWin->replaceTranscriptStyle(*before, *now);
}

}  // namespace

void app::prefChanged(const QString& key, const variant& newValue, const variant& oldValue) {
  // Keys compare without regard to letter case, like the stores' keys.
  static const QList<std::pair<QString, reaction>> reactions = {
      {QStringLiteral("styleMessageText"),
       [](app& a, const variant& v, const variant&) {
         const auto style = v.as<TextAttributes>();
         if (!style) return;
         if (a.theMainWin) a.theMainWin->setMessageTextStyle(*style);
         if (a.theArchivesWin)
           a.theArchivesWin->setMessageTextStyle(*style);
         else
           a.archiveTextStyleChanged = true;
       }},
      {QStringLiteral("styleMessageList"),
       [](app& a, const variant& v, const variant&) {
         const auto style = v.as<TextAttributes>();
         if (style && a.theArchivesWin) a.theArchivesWin->setMessageListStyle(*style);
       }},
      {QStringLiteral("styleDestList"),
       [](app& a, const variant& v, const variant&) {
         const auto style = v.as<TextAttributes>();
         if (style && a.theMainWin) a.theMainWin->setDestListStyle(*style);
       }},
      {QStringLiteral("styleHeader"), replaceInTranscripts},
      {QStringLiteral("styleSpellError"),
       [](app& a, const variant& v, const variant& old) {
         const auto now = v.as<TextAttributes>();
         const auto before = old.as<TextAttributes>();
         if (now) SpellerStuff::setIncorrectColor(now->theColor);
         if (now && before && a.theMainWin) a.theMainWin->replaceSpellErrorStyle(*before, *now);
       }},
      {QStringLiteral("styleWebLink"), replaceInTranscripts},
      {QStringLiteral("name"),
       [](app& a, const variant& v, const variant& old) {
         a.changeOwnName(old.toString(), v.toString());
       }},
      {QStringLiteral("password"),
       [](app& a, const variant& v, const variant&) { a.setHidingPassword(v.toString()); }},
      {QStringLiteral("sortlast"), onMain(&mainWindowView::setSortByLastName)},
      {QStringLiteral("listenPort"),
       [](app& a, const variant& v, const variant&) {
         if (!a.server || !a.node) return;
         // The same port again (OK in the networking window, a push) leaves the listener and
         // the connections it serves alone.
         const int32_t port = ZQnetworking::heldListenPort(v);
         if (port == a.node->port && port == a.server->port) return;
         a.server->stopListening();
         a.node->port = port;
         a.server->port = port;
         a.startBonjourAfterScan = true;
         a.server->startListening();
         a.scanNetwork();
       }},
      {QStringLiteral("routing"),
       [](app& a, const variant& v, const variant&) { a.setMessengerRouting(v.toString()); }},
      {QStringLiteral("directToServer"),
       [](app& a, const variant& v, const variant&) { a.setMessengerDirectToServer(v.toBool()); }},
      {QStringLiteral("server"),
       [](app& a, const variant& v, const variant&) {
         if (!a.node || !a.server) return;
         const QString flag = QStringLiteral("s");
         // Only a real change of role: the same value again must never forget the users.
         if (v.toBool() == a.node->myFlags.contains(flag)) return;
         if (v.toBool()) {
           a.node->myFlagsSet(flag);
         } else {
           // A peer that stops serving forgets the users it knew as a server.
           if (a.node->destinations) {
             a.node->destinations->clearList();
             a.node->destinations->saveSoon();
           }
           a.node->myFlagsClear(flag);
         }
         a.server->registerBonjour();
         a.scanNetwork();
       }},
      {QStringLiteral("maxHops"),
       [](app& a, const variant& v, const variant&) { a.setMessengerMaxHops(v.toInt()); }},
      {QStringLiteral("useBonjour"),
       [](app& a, const variant& v, const variant&) {
         if (a.server) a.server->setUseBonjour(v.toBool());
       }},
      {QStringLiteral("useUDPscan"),
       [](app& a, const variant& v, const variant&) {
         if (a.server) a.server->setUseUDP(v.toBool());
       }},
      {QStringLiteral("startupState"),
       [](app& a, const variant& v, const variant&) {
         if (const auto state = v.as<startupItemsState>())
           startupItemsUtils::startupItemsUtilsSetStartupState(a.platform.applicationFile(),
                                                               *state);
       }},
      {QStringLiteral("trashOptions"),
       [](app& a, const variant& v, const variant&) {
         auto* archive = a.theArchivesWin.get();
         if (!archive) {
           // Without a trash folder, what lay in the trash goes now; a window made later
           // builds its menus from the setting.
           if (v.toInt() == 0 && a.archiveStores) a.archiveStores->deleteFolder(ZQfolders::kTrash);
           return;
         }
         archive->setupFoldersMenus(archive->folderCaption());
         if (v.toInt() != 0) return;
         // Without a trash folder, what lay in the trash goes now.
         archive->doEmptyTrash();
         if (archive->folderCaption().compare(QStringLiteral("Trash"), Qt::CaseInsensitive) == 0)
           archive->cmdLoadFolder(QStringLiteral("In"));
       }},
      {QStringLiteral("autoSpell"),
       [](app& a, const variant& v, const variant&) {
         if (a.theMainWin) a.theMainWin->autoSpell(v.toBool());
         a.showCheckSpellingItem(!v.toBool());
       }},
      {QStringLiteral("selectAllRecipients"), onMain(&mainWindowView::setSelectAllRecipients)},
      {QStringLiteral("showTimestamps"), onMain(&mainWindowView::setShowTimestamps)},
      {QStringLiteral("showRecipients"), onMain(&mainWindowView::setShowRecipients)},
      {QStringLiteral("showFunnies"), onMain(&mainWindowView::setFunniesVisState)},
      {QStringLiteral("returnSends"), onMain(&mainWindowView::setReturnKeySends)},
      {QStringLiteral("logLevel"),
       [](app& a, const variant& v, const variant&) {
         // The very next line follows the new level, whichever window set it.
         if (a.theLog) a.theLog->logLevel = v.toInt();
         if (a.theLogWin) a.theLogWin->levelChanged();
       }},
      {QStringLiteral("copyWithStyle"),
       [](app& a, const variant& v, const variant&) {
         if (a.theMainWin) a.theMainWin->setCopyPref(v.toBool());
         if (a.theArchivesWin) a.theArchivesWin->setCopyPref(v.toBool());
       }},
  };
  for (const auto& [name, react] : reactions) {
    if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
    react(*this, newValue, oldValue);
    return;
  }
}

}  // namespace quillet
