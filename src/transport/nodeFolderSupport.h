#pragma once
// For tests, benchmarks and lab peers only: the parameters of a node whose files all live in
// `folder` (made, with its attachments folder, when missing), listening on `port`, a port free on
// the addresses the nodes listen on, and a node client that knows no cipher, for nodes that
// exchange plain messages only.
#include <QDir>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>
#include <vector>

#include "transport/XJnodeClient.h"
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

// A TCP port free on every address of `ips`; 0 when none was found.
inline int32_t freePortOn(const QStringList& ips) {
  for (int tries = 0; tries < 20; ++tries) {
    std::vector<std::unique_ptr<QTcpServer>> held;
    int32_t port = 0;
    for (const QString& ip : ips) {
      auto server = std::make_unique<QTcpServer>();
      if (!server->listen(QHostAddress(ip), static_cast<quint16>(port))) break;
      port = server->serverPort();
      held.push_back(std::move(server));
    }
    if (held.size() == static_cast<size_t>(ips.size())) return port;
  }
  return 0;
}

struct noCipherClient : XJnodeClient {
  std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString&, QString& error) override {
    error = "unknown encryption type";
    return nullptr;
  }
};

}  // namespace quillet
