/*
 * The default directory of known users is the node's, or null without a node.
 */
#include "mainwindow/mainWindowHost.h"

#include "directory/XJdestinationList.h"
#include "transport/XJnode.h"

namespace quillet {

XJdestinationList* mainWindowHost::destinations() {
  XJnode* theNode = node();
  return theNode ? theNode->destinations.get() : nullptr;
}

}  // namespace quillet
