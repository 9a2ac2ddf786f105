#include "korval_pos/services/lan/pos_router.h"

#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_shared/utils/log.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace korval {

QString PosRouter::hashToken(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString PosRouter::newDeviceToken()
{
    std::array<quint32, 4> words{};
    // system() is the operating system's cryptographic source; a token guessed from a
    // seeded generator would let anyone on the network act as a terminal.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return QString::fromLatin1(bytes.toHex());
}

std::optional<PosRouter::LinkedTerminal> PosRouter::linkTerminal(PosTerminalHelper& terminals,
                                                                 const QString& nickname)
{
    const QString token = newDeviceToken();
    auto stored = terminals.createTerminal(PosTerminal{.nickname = nickname, .token = hashToken(token)});
    if (!stored) return std::nullopt;
    return LinkedTerminal{.terminal = *stored, .deviceToken = token};
}

PosRouter::TokenCheck PosRouter::checkDeviceToken(PosTerminalHelper& terminals,
                                                  const std::optional<QString>& headerToken)
{
    if (!headerToken || headerToken->isEmpty())
        return TokenCheck{.status = 401, .error = QStringLiteral("missing device token")};
    auto terminal = terminals.findActiveByToken(hashToken(*headerToken));
    if (!terminal) return TokenCheck{.status = 401, .error = QStringLiteral("invalid or revoked device token")};
    if (terminal->id) {
        try {
            terminals.recordLastSeen(*terminal->id);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("PosTerminalHelper.recordLastSeen error: ") + QString::fromUtf8(e.what()));
        }
    }
    return TokenCheck{.terminal = std::move(terminal)};
}

}  // namespace korval
