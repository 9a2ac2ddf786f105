#pragma once
// The scale-device list as the settings store keeps it ("scaleDevices": the JSON text
// of an array of ScaleDevice maps), with each device's password in secure storage.
//
// Password key in secure storage: "scaleDevice.password/<ip>:<port>", from the
// device's address and port as stored. Those two identify the physical scale the
// login belongs to and stay stable across renames and reordering of the list.
#include "korval_shared/models/scale_device.h"

#include <QString>

#include <vector>

namespace korval {

class LocalShared;
class SecureStorage;

QString scaleDevicePasswordKey(const QString& ip, int port);

// A line break or other control character in the FTP login would end the USER or PASS
// command early and let the rest reach the scale as a command of its own.
bool scaleLoginHasControlCharacter(const ScaleDevice& device);
inline QString scaleDevicePasswordKey(const ScaleDevice& d) { return scaleDevicePasswordKey(d.ip, d.port); }

// Moves every "password" still held in "scaleDevices" (older installations kept it
// there) into secure storage and rewrites the value without it at once. A password
// that secure storage refuses stays where it was, so nothing is lost. Returns the
// number of passwords moved.
int migrateLegacyScalePasswords(LocalShared& store, SecureStorage& secure);

// The stored list in stored order, each device with its password from secure storage.
// No value, or a value that is not a JSON array, gives no devices; an element that
// cannot be read is skipped with a log line and the rest are still read.
std::vector<ScaleDevice> loadScaleDevices(const LocalShared& store, SecureStorage& secure);

// Writes the list as "scaleDevices" and each password to secure storage; a device
// without a password has none kept, and the passwords of devices no longer in the
// list are removed. False when a password could not be kept (the list is still
// written, never with the password).
bool persistScaleDevices(LocalShared& store, SecureStorage& secure, const std::vector<ScaleDevice>& devices);

}  // namespace korval
