#pragma once
// One deadline of an outgoing message: when its delivery period ends (action 0, it goes back to
// its writer) or when a delayed message is due to be sent (action 1). Memory only.
#include <QString>
#include <cstdint>

namespace quillet {

class XJmessageExpiration {
 public:
  static constexpr int32_t kReturn = 0;
  static constexpr int32_t kSend = 1;

  XJmessageExpiration(const QString& messageID, double expirationDate, int32_t action)
      : messageID(messageID), expirationDate(expirationDate), action(action) {}

  QString messageID;
  double expirationDate = 0;  // total seconds
  int32_t action = kReturn;
};

}  // namespace quillet
