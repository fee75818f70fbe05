#pragma once
// The subject of a message as envelopes show it, and which folders the "All" view lists.
#include <QString>
#include <cstdint>

namespace quillet {

class XJmessage;

namespace XJenvelopeStuff {

// The folder numbers that envelopes are filed under; user folders have numbers of their own.
inline constexpr int32_t kFolderAll = 0;
inline constexpr int32_t kFolderIn = 1;
inline constexpr int32_t kFolderSending = 2;
inline constexpr int32_t kFolderTrash = 3;

// Removes a leading "Subject:" (in any case) and the blanks after it.
void envelopeRemoveSubjectPrefix(QString& text);

// The subject of a message's "text": without a "Subject:" label, the first line when the text
// has a CR after its first character, else its first 127 characters.
QString envelopeGetSubject(XJmessage& message);

// The index in the shared picture list of the message's icon ("Micon"), or -1 when it has none.
// An empty icon text is no icon: decoded, it would be a black square.
int32_t envelopeIconIndex(XJmessage& message);

// False for the Trash only.
bool doesFolderAppearInAll(int32_t folderID);

}  // namespace XJenvelopeStuff
}  // namespace quillet
