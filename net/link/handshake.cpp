#include "net/link/handshake.h"

namespace qm::net {

HandshakeVerdict Handshake_Check(const HandshakeInput &, PairSlot &) { return {}; }
bool Net_AddressMatches(const QString &, const QHostAddress &, const std::function<QList<QHostAddress>(const QString &)> &) { return false; }
QHostAddress Net_ParseAddress(const QString &) { return {}; }
QByteArray Handshake_Proof(const QByteArray &, const QByteArray &, const QByteArray &) { return {}; }
QByteArray Handshake_BuildRequest(const HandshakeRequest &) { return {}; }
HandshakeRequest Handshake_RequestFor(const QString &, const NetSettingState &, const QString &) { return {}; }
HandshakeAnswer Handshake_ReadAnswer(const QByteArray &) { return {}; }
QString Handshake_CodeText(int32_t) { return {}; }
QString Handshake_ScreenList(const QStringList &) { return {}; }
void Handshake_Install() {}

} // namespace qm::net
