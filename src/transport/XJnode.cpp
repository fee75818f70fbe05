#include "transport/XJnode.h"

#include "directory/XJdestinationList.h"
#include "transport/XJnodeParameters.h"

namespace quillet {

XJnode::XJnode() = default;
XJnode::~XJnode() = default;

void XJnode::setParams(const XJnodeParameters& parameters) {
  myname = parameters.myname;
  port = parameters.port;
  realSendToSelf = parameters.realSendToSelf;
  useCompression = parameters.useCompression;
  version = parameters.version;
  attachmentsFolder = parameters.attachmentsFolder;
}

void XJnode::registerReceiverClient(XJreceiverClient* client, const QString& type) {
  receiveClients.insert(type.toCaseFolded(), client);
}

XJreceiverClient* XJnode::receiverClientFor(const QString& type) const {
  return receiveClients.value(type.toCaseFolded(), nullptr);
}

}  // namespace quillet
