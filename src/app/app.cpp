#include "app/app.h"

#include "app/XJautoReplies.h"
#include "app/ZQfolders.h"
#include "app/ZQgroups.h"
#include "app/ZQzibBacks.h"
#include "app/appPlatform.h"
#include "app/archiveWindowView.h"
#include "app/autoMailDeleter.h"
#include "app/logWindowView.h"
#include "app/mainWindowView.h"
#include "app/myFactory.h"
#include "app/unlockPrompt.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/appContext.h"
#include "core/logger.h"
#include "core/randomGetter.h"
#include "core/userIdentity.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "transport/scanStarter.h"
#include "transport/scanTimer.h"

namespace quillet {

namespace {
app* theInstance = nullptr;
}  // namespace

app::app(appPlatform& platform) : platform(platform) { theInstance = this; }

app::~app() {
  if (theInstance == this) theInstance = nullptr;
}

app* app::instance() { return theInstance; }

bool app::quitting() const { return theApp().quitting; }
void app::setQuitting(bool on) { theApp().quitting = on; }

}  // namespace quillet
