#pragma once
// Turning a name that came from elsewhere (a peer, a store key, a catalog entry) into a path.
// A name becomes part of a path only through these functions, so that no name can reach outside
// the folder it is meant for.
#include <QString>

namespace quillet::pathStuff {

// Longest file name, in bytes of UTF-8, that Linux file systems take (NAME_MAX).
inline constexpr int maxComponentBytes = 255;

// Why `name` is not safe as one path component: empty, ".", "..", holding "/", NUL or a control
// character, or longer than maxComponentBytes. The empty text when it is safe.
QString componentError(const QString& name);

inline bool isSafePathComponent(const QString& name) { return componentError(name).isEmpty(); }

// `folder` + "/" + `name` when `name` is a safe component; otherwise the empty text, with the
// reason in `error` when it is given.
QString childPath(const QString& folder, const QString& name, QString* error = nullptr);

}  // namespace quillet::pathStuff
