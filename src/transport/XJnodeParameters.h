#pragma once
// What the local node is made from. The application fills one at start-up from the user's name
// and the program's version, overrides what its settings say, and hands it to the node, which
// copies what it needs and does not keep it. The file fields only name files: nothing is made
// or tested here.
#include <QString>
#include <cstdint>

#include "transport/connectionMakers.h"

namespace quillet {

class XJnodeParameters {
 public:
  // Every field at its default; the files lie in the folder that holds the program.
  XJnodeParameters(const QString& name, const QString& version);

  bool useCompression = true;  // attachment bundles may be compressed
  int32_t port = 3484;         // the peers' listening port
  QString myname;
  bool realSendToSelf = false;  // a message to our own name travels over TCP too
  QString version;
  QString destListFile;
  QString attachmentsFolder;
  QString deletedNameFile;
  QString privateNotesFile;
  // How the node makes its send connections and their endpoints: the program's own unless a test
  // gives others.
  connectionMakers makers;

  // The folder that holds the program (the working folder when there is no application).
  static QString applicationFolder();
};

}  // namespace quillet
