#pragma once
// Arabic texts carry their values between isolate marks; a test that compares with the
// plain sentence takes them out first.
#include <QString>

namespace korval::test {

inline QString withoutIsolates(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

}  // namespace korval::test
