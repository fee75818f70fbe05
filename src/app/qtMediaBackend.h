#pragma once
// Whether this process can play sounds through Qt Multimedia, found out without making any media
// object. Left to itself, Qt 6.4 plays through GStreamer, and its player crashes while it is being
// made when GStreamer's base plugins are missing (Debian's packages only recommend them). So the
// program asks Qt for its FFmpeg backend, whose libraries Qt Multimedia's own package depends on,
// and makes no media object unless that backend's plugin is installed and loads. Without it the
// program runs silent, as it does on a machine without an audio output.
//
// Main thread only.
#include <QStringList>

namespace quillet::qtMediaBackend {

// The backend the program plays through, as Qt names it.
inline constexpr char kBackend[] = "ffmpeg";

// Asks Qt for the backend, whatever the environment named: only this one is known to come
// complete with Qt Multimedia. Takes effect only before the process's first media object.
void choose();

// Whether one of `pluginFolders` (folders of Qt plugins, each with a "multimedia" sub-folder)
// holds the backend's plugin, and the plugin loads with every library it needs.
bool pluginLoads(const QStringList& pluginFolders);

// choose(), then pluginLoads() over Qt's plugin folders; found out once per process.
bool usable();

// choose(), and whether Qt's plugin folders hold the backend's plugin, from its declaration
// alone: nothing is loaded. FFmpeg's libraries are a hundred or so, and loading them costs a
// start-up more than all its windows; they load with the first sound played (usable()), which
// every media object waits for. Found out once per process.
bool installed();

// usable(), the media module loads, and the machine has an audio output now: no output is a
// normal state of a machine, not a fault, and playing then stays silent.
bool canPlayNow();

}  // namespace quillet::qtMediaBackend
