#pragma once
#include <QString>

namespace korval {

// The payload of an alert card: the title, then the message.
struct MessageData {
    QString title;
    QString message;
};

}  // namespace korval
