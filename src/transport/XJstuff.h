#pragma once
// The networking module: what the transport and the directory share. The user colours, the node
// flag test and the platform text live in the directory's destinationStuff and are re-exported
// here as they stand; this module adds the start-up initialisation, the networking log entry
// point and the module's few variables. Event-loop thread only.
#include <QString>
#include <cstdint>

#include "directory/destinationStuff.h"

namespace quillet {
class logger;
class XJserializableFactory;
}  // namespace quillet

namespace quillet::XJstuff {

using destinationStuff::userColorTable;
using destinationStuff::XJNhasNodeFlag;
using destinationStuff::XJNplatform;
using destinationStuff::XJNuserColorPickRandom;

// The send-buffer size a send connection proposes to its endpoint; set at initialisation.
inline int32_t XJNbufferSendSize = 0;
// Set by the network scanner when no local IP address was known and 127.0.0.1 stood in for it;
// the server waits longer before restarting a failed listener then.
inline bool XJNbadLocalIP = false;

// Once at start-up, after the networking settings are open and before the node is made: sets
// the send-buffer size to 64000, makes the factory of the networking records (registered for
// "XJdest", "attachmentsCatalog" and "XJme"; made once, later calls register it again) and
// keeps `theLogger` (not owned; it must outlive the networking code, or be replaced by another
// call) for XJNlog. The node and the server are given their connection makers when they are
// made (connectionMakers).
void XJNinitializeNetworking(logger* theLogger);

// One entry through the kept logger; nothing before the initialisation. Progress is logged at
// level 6, warnings at 5, faults at 3. Text that came from a peer must pass through
// logger::peerText first.
void XJNlog(int level, const QString& category, const QString& text);

// The factory of the networking records; null before the initialisation.
XJserializableFactory* networkingObjectsFactory();

// The kept logger, or null.
logger* theLogger();

}  // namespace quillet::XJstuff
