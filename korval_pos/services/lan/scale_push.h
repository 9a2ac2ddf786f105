#pragma once
// What the app state needs of the scale side to push the item file after scale items
// change: the file built from the scale units, and its transfer to every enabled scale.
// The scale transfer of the system implements it; until one is installed a push fails
// (and is logged) instead of sending anything.
#include "korval_shared/models/scale_device.h"
#include "korval_shared/models/scale_unit_record.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace korval {

// The outcome of the transfer to one device.
struct ScalePushResult {
    ScaleDevice device;
    bool success = false;
    int port = 0;  // 0: the push failed before a port answered
    QString message;
};

using ScalePushDone = std::function<void(std::vector<ScalePushResult>)>;

class ScaleTransfer {
public:
    virtual ~ScaleTransfer() = default;
    // The TMS file: one PLU record per unit.
    virtual QByteArray buildTmsBytes(const std::vector<ScaleUnitRecord>& records, const QString& shopName) = 0;
    // Sends the bytes to each enabled device in list order, one after the other, away
    // from the caller's thread; done runs later on the caller's thread with one result
    // per enabled device.
    virtual void pushToAll(const std::vector<ScaleDevice>& devices, const QByteArray& bytes, ScalePushDone done) = 0;
};

}  // namespace korval
