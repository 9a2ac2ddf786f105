#pragma once
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

// The shop's own record: identity, document counters, period settings, costing
// switch and the LAN terminal's link. One per installation.
struct Device {
    std::optional<QString> id{};
    QString uuid{};  // identifies the device to the cloud
    QString companyName{};
    QString shopName{};
    // Last numbers used, nine digits with leading zeros.
    QString currentSell{};
    QString currentBuy{};
    QString currentBond{};
    QString currentJournalEntry = QStringLiteral("000000000");
    std::optional<QString> shopNameEn{};
    std::optional<QString> regNo{};
    std::optional<QString> taxNo{};
    std::optional<QString> address{};
    std::optional<QString> addressEn{};
    std::optional<QString> note{};
    std::optional<QString> logo{};  // full path of the logo image file
    double taxPerc = 0;
    QStringList contacts{};
    DateTime lastClosing{};
    int closeEvery = 0;  // months between period closings
    DateTime createdAt{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();
    std::optional<QString> gainOnDisposalAccountId{};
    std::optional<QString> lossOnDisposalAccountId{};
    double globalDiscountPerc = 0;
    bool costAccountingEnabled = false;
    double defaultLaborRate = 0;
    double defaultMachineRate = 0;
    bool posTerminalMode = false;
    std::optional<QString> primaryHost{};
    std::optional<QString> primaryDeviceId{};
    std::optional<QString> primaryDeviceName{};

    static Device fromMap(const Json& row);
    Json toMap() const;
    // The company name comes from "company"."name", contacts from an array.
    static Device fromServer(const Json& document);

    friend bool operator==(const Device&, const Device&) = default;
};

// The number after a sale, purchase or voucher counter: "000000000" gives
// "000000001", "999999999" wraps to "000000001". Throws std::invalid_argument
// when the counter is not a decimal number.
QString nextDocumentNumber(const QString& counter);

// The next journal-entry number: the voucher counter stands in while the
// journal-entry counter is empty, and a text that is not a number counts as 0.
QString nextJournalEntryNumber(const QString& currentJournalEntry, const QString& currentBond);

}  // namespace korval
