#pragma once
// The cloud's "action" pushes: each names a record type, an operation and the data, and
// is handed to the data-access object of that type. "delete" removes the record whose
// id is the data; any other operation stores the data as the record's cloud document.
// Everything applied here is the cloud's own change and is never queued back. The types
// and their appliers are the record-type registry's.
#include "korval_shared/utils/json.h"

#include <QString>

namespace korval {

struct Stores;

class ActionHandler {
public:
    explicit ActionHandler(const Stores& stores);

    // Failures (an unreadable document, a database error) reach the caller, which logs
    // them. "device" and unknown types are only logged.
    void apply(const QString& type, const QString& operation, const Json& data);

    // The record id a "delete" names: the data itself when it is text, else its "_id"
    // (or "id") when it is a document.
    static QString recordIdOf(const Json& data);

private:
    const Stores& m_stores;
};

}  // namespace korval
