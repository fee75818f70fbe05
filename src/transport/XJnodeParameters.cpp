/*
 * Fills in a node's names and default file paths, all from one folder looked up at construction.
 */
#include "transport/XJnodeParameters.h"

#include <QCoreApplication>
#include <QDir>

#include "core/betaStuff.h"

namespace quillet {

QString XJnodeParameters::applicationFolder() {
  // Qt can't give the program's path before an application object exists.
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                      : QDir::currentPath();
}

XJnodeParameters::XJnodeParameters(const QString& name, const QString& ver) {
  betaStuff::guarded([&] {
    myname = name;
    version = ver;
    const QDir folder(applicationFolder());
    destListFile = folder.filePath("destlist");
    // Attachments go straight into this folder: with /opt/q, attachmentsFolder is /opt/q itself.
    attachmentsFolder = folder.path();
    deletedNameFile = folder.filePath("deleted names");
    privateNotesFile = folder.filePath("notes");
  });
}

}  // namespace quillet
