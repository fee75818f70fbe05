#pragma once
// For tests, benchmarks and lab peers only: the parameters of a node whose files all live in
// `folder` (made, with its attachments folder, when missing), listening on `port`.
#include <QDir>
#include <QString>

#include "transport/XJnodeParameters.h"

namespace quillet {

inline XJnodeParameters nodeParametersIn(const QString& name, const QString& folder, int32_t port) {
  XJnodeParameters p(name, "5.0");
  p.destListFile = folder + "/users";
  p.deletedNameFile = folder + "/deleted";
  p.privateNotesFile = folder + "/notes";
  p.attachmentsFolder = folder + "/attachments";
  QDir().mkpath(p.attachmentsFolder);
  p.port = port;
  return p;
}

}  // namespace quillet
