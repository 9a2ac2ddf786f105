#pragma once
// The shop identity every document prints: names, addresses, numbers, tax percent,
// contacts, logo and note, edited on the shop record. A save needs "settingsManage";
// it stores the record whole (every field it does not edit as the stored record holds
// it at that moment) and a new logo with it, all or nothing.
#include "korval_pos/services/helpers/devices/shop_logo_store.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/device.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

class DeviceHelper;
struct User;

struct ShopProfileEdit {
    QString companyName;
    QString shopName;
    QString shopNameEn;
    QString address;
    QString addressEn;
    QString regNo;
    QString taxNo;
    QString note;
    double taxPerc = 0;
    QStringList contacts;
    std::optional<QByteArray> logo;  // a picture picked since the record was read
};

class ShopProfileService {
public:
    ShopProfileService(DeviceHelper& devices, ShopLogoStore logos);

    // The record keeps its contacts joined by commas: a contact holding one would come
    // back as two. ContactHasComma then; none for a contact that can be kept.
    static std::optional<Refusal> contactRefusal(const QString& contact);

    // The stored shop record; none before the shop's first record exists.
    std::optional<Device> shop() const;
    const ShopLogoStore& logos() const { return m_logos; }

    // Texts are stored trimmed, the optional ones absent when blank. Refused, nothing
    // written: MissingRole; NameMissing for a blank company name, shop name or address;
    // PercentOutOfRange; ContactHasComma; PictureUnreadable for a logo no reader takes;
    // ShopRecordMissing; SaveFailed (with the reason, for the log) when the database or
    // the logo file could not be written. A new logo becomes "logo.png" once the record
    // naming it is stored; the file the old record named goes then.
    Outcome<Device> save(const User& actor, const ShopProfileEdit& edit);

private:
    DeviceHelper& m_devices;
    ShopLogoStore m_logos;
};

}  // namespace korval
