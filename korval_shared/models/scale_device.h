#pragma once
// A label-printing scale that item files are sent to. Kept in the settings store
// under "scaleDevices"; its password lives in secure storage, never in that value.
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct ScaleDevice {
    static constexpr int FtpPort = 21;  // the only port that logs in

    QString nickname{};
    QString ip{};
    int port = 0;
    bool enabled = true;
    std::optional<QString> username{};
    std::optional<QString> password{};

    // Throws ConversionError when "enabled" is neither a boolean nor missing. A
    // "password" left by older installations is read into `password`.
    static ScaleDevice fromMap(const Json& map);
    // Never holds the password; "username" only when there is one.
    Json toMap() const;

    // What the device form gives, before it becomes a device.
    struct FormInput {
        QString nickname{};
        QString address{};                // may end in ":<port>"
        std::optional<int> chosenPort{};  // none when the custom port field is used
        QString customPort{};
        QString username{};
        QString password{};
        std::optional<bool> editedEnabled{};  // the device being edited; none for a new one
    };
    static ScaleDevice fromForm(const FormInput& form);
};

}  // namespace korval
