#pragma once
// The terminal API of the primary in LAN mode. For now the device-token rules it
// applies through PosTerminalHelper: making a token when a terminal links, and
// checking the token each terminal request presents.
#include "korval_shared/models/pos_terminal.h"

#include <QString>

#include <optional>

namespace korval {

class PosTerminalHelper;

class PosRouter {
public:
    // The request header that carries a terminal's device token.
    static constexpr const char* kDeviceTokenHeader = "x-pos-device-token";

    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits.
    static QString hashToken(const QString& token);

    // A new device token: a version-4 UUID from the system's cryptographic random
    // source, as 32 lower-case hexadecimal digits without hyphens.
    static QString newDeviceToken();

    struct LinkedTerminal {
        PosTerminal terminal;  // as stored: its "token" is the digest
        QString deviceToken;   // handed to the terminal once, never stored
    };
    // Links a terminal under a new token; none when it could not be stored.
    static std::optional<LinkedTerminal> linkTerminal(PosTerminalHelper& terminals, const QString& nickname);

    struct TokenCheck {
        std::optional<PosTerminal> terminal;  // set when accepted
        int status = 200;                     // 401 when refused
        QString error;                        // the refusal's message
        bool accepted() const { return terminal.has_value(); }
    };
    // Checks the token of a request's header (none: the header is absent). An
    // accepted terminal's contact time is recorded; a failure to record it does not
    // refuse the request.
    static TokenCheck checkDeviceToken(PosTerminalHelper& terminals, const std::optional<QString>& headerToken);
};

}  // namespace korval
