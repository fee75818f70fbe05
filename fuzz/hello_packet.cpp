// A hello packet as it arrives from a peer (a ping's answer, a UDP datagram, a TXT record): any
// bytes. What is kept must be safe to store, and the kept fields must survive being sent on.
#include <QList>
#include <cstddef>
#include <cstdint>

#include "core/nameRules.h"
#include "fuzzSupport.h"
#include "transport/helloPacket.h"

using namespace quillet;

namespace {

bool hasLineBreakOrTab(const QString& text) {
  for (QChar c : text)
    if (c == u'\r' || c == u'\n' || c == u'\t' || c.category() == QChar::Other_Control) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzSupport::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const helloPacket p(text);
  FUZZ_CHECK(p.packet == text);
  if (!p.isValid) {
    FUZZ_CHECK(p.name.isEmpty() && p.platform.isEmpty() && p.version.isEmpty() &&
               p.flags.isEmpty());
    return 0;
  }
  FUZZ_CHECK(nameRules::isValidUserName(p.name));
  FUZZ_CHECK(text.startsWith(p.name.toUtf8() + "\r\n"));
  for (const QString* field : {&p.platform, &p.version}) {
    FUZZ_CHECK(field->size() <= 2 * nameRules::maxPeerFieldCharacters);
    FUZZ_CHECK(field->toUcs4().size() <= nameRules::maxPeerFieldCharacters);
    FUZZ_CHECK(!hasLineBreakOrTab(*field));
  }
  FUZZ_CHECK(p.flags.size() <= nameRules::maxPeerFlags);
  for (QChar c : p.flags) FUZZ_CHECK((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));

  // What we keep of a peer is what we would announce for it: built again, it parses the same.
  const helloPacket again(helloPacket::build(p.name, p.platform, p.version, p.flags).packet);
  FUZZ_CHECK(again.isValid);
  FUZZ_CHECK(again.name == p.name && again.platform == p.platform && again.version == p.version &&
             again.flags == p.flags);
  return 0;
}
