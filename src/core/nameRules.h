#pragma once
// What a peer may put into the fields we keep about it. Every user name that arrives from a peer
// (a hello, a message's "from" or "orig", a name list, a rename or a deletion) is checked here
// once, where it enters, and a record whose name fails is refused: it is never stored. The
// short texts a peer reports about itself (platform, version, nickname) and its flag letters are
// cut instead, so that no control character (a TAB above all, which separates the fields of a
// stored destination) can ever reach a stored line.
#include <QString>
#include <QStringView>

namespace quillet::nameRules {

// The longest user name, in bytes (names are ASCII, so also in characters).
inline constexpr qsizetype maxUserNameBytes = 63;
// The longest platform, version or nickname text kept from a peer, in characters.
inline constexpr qsizetype maxPeerFieldCharacters = 63;
// The most flag letters kept from a peer.
inline constexpr qsizetype maxPeerFlags = 16;

// The system's name rule: not empty, at most 63 bytes, only ASCII letters, digits, comma, full
// stop, blank, apostrophe and hyphen (so no bidirectional control), and no blank first or last.
bool isValidUserName(QStringView name);

// `text` without control characters (C0, DEL, C1, the Unicode line and paragraph separators and
// unpaired surrogate halves), cut to at most `limit` characters (code points).
QString cutPeerField(QStringView text, qsizetype limit = maxPeerFieldCharacters);

// Only the ASCII letters of `flags`, at most maxPeerFlags of them.
QString cutPeerFlags(QStringView flags);

}  // namespace quillet::nameRules
