/*
 * Checks an edit of the shop's identity and saves it together with its logo. The logo is staged as
 * a temporary file first; then one transaction reads the record, overwrites the edited fields and
 * stores it through DeviceHelper, and a callback after the commit gives the file its final name.
 * Until then every way out of save has to discard the staged file, or it would stay behind in the
 * folder.
 */
#include "korval_pos/services/helpers/devices/shop_profile_service.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/log.h"

#include <exception>
#include <memory>

namespace korval {

namespace {

// Turns blank text into an absent value: "  " gives none and " A1 " gives "A1".
std::optional<QString> shopProfileOptional(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

ShopProfileService::ShopProfileService(DeviceHelper& devices, ShopLogoStore logos)
    : m_devices(devices), m_logos(std::move(logos))
{
}

std::optional<Refusal> ShopProfileService::contactRefusal(const QString& contact)
{
    if (contact.contains(QLatin1Char(','))) return Refusal{RefusalCode::ContactHasComma};
    return std::nullopt;
}

std::optional<Device> ShopProfileService::shop() const { return m_devices.getDevice(); }

Outcome<Device> ShopProfileService::save(const User& actor, const ShopProfileEdit& edit)
{
    if (auto refused = missingRole(actor, {QStringLiteral("settingsManage")})) return *refused;
    ValueRules rules;
    rules.name("companyName", edit.companyName).name("shopName", edit.shopName).name("address", edit.address);
    rules.percent("taxPercent", edit.taxPerc);
    Refusals refusals = rules.problems().refusals();
    for (const QString& contact : edit.contacts)
        if (auto refused = contactRefusal(contact)) {
            refusals.push_back(*refused);
            // One refusal is enough, however many contacts hold a comma.
            break;
        }
    if (!refusals.empty()) return refusals;

    QString staged;
    if (edit.logo) {
        // Done before the transaction opens, so an unreadable picture is refused before the
        // database is touched and decoding does not hold a transaction open.
        Outcome<QString> written = m_logos.stage(*edit.logo);
        if (!written) return written.refusal();
        staged = *written;
    }
    try {
        SqliteDatabase::Transaction tx(m_devices.database());
        // Read inside the transaction, because updateDevice gets the whole record: fields the edit
        // does not cover must be those stored now, not those the screen once loaded.
        std::optional<Device> record = m_devices.getDevice();
        if (!record) {
            m_logos.discard(staged);
            return Refusal{RefusalCode::ShopRecordMissing};
        }
        // Copied before the logo name is overwritten below; install needs the old name to remove
        // the old file.
        const std::optional<QString> previousLogo = record->logo;
        record->companyName = edit.companyName.trimmed();
        record->shopName = edit.shopName.trimmed();
        record->shopNameEn = shopProfileOptional(edit.shopNameEn);
        record->address = shopProfileOptional(edit.address);
        record->addressEn = shopProfileOptional(edit.addressEn);
        record->regNo = shopProfileOptional(edit.regNo);
        record->taxNo = shopProfileOptional(edit.taxNo);
        record->note = shopProfileOptional(edit.note);
        record->taxPerc = edit.taxPerc;
        record->contacts = edit.contacts;
        record->lastModified = DateTime::now();
        // Shared with the callback, which sets it after the commit. It starts as true so that a
        // save without a new logo is not taken for a failed move.
        auto installed = std::make_shared<bool>(true);
        if (!staged.isEmpty()) {
            record->logo = ShopLogoStore::kFileName;
            // Before the record's own listeners: whoever reloads the logo after this
            // commit finds the new file in place.
            m_devices.database().afterCommit([this, staged, previousLogo, installed] {
                *installed = m_logos.install(staged, previousLogo);
            });
        }
        Outcome<Device> stored = m_devices.updateDevice(actor, *record);
        if (!stored) {
            m_logos.discard(staged);
            return stored;
        }
        tx.commit();
        // Can only be read after the commit, when the callback has run. A failed install has
        // already removed the staged file, so nothing is discarded here.
        if (!*installed) return Refusal{RefusalCode::SaveFailed, {QStringLiteral("the new logo could not be put in place")}};
        return stored;
    } catch (const std::exception& e) {
        // The transaction object is gone by the time this runs, so uncommitted changes are already
        // rolled back. Without a new logo the path is empty and discard does nothing.
        m_logos.discard(staged);
        logLine(QStringLiteral("[shop settings] Save failed: ") + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::SaveFailed, {QString::fromUtf8(e.what())}};
    }
}

}  // namespace korval
