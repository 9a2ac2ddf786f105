#pragma once
#include <QString>

namespace korval {

// The payload of an alert card: the title, then the message.
struct MessageData {
    QString title;
    QString message;
    // Stays until it is closed, instead of leaving after a few seconds.
    bool lasting = false;
};

}  // namespace korval
