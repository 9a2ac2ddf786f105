#pragma once
// "Invoice Details": the shop identity every document prints in its header and footer
// (names, addresses, registration and tax numbers, tax percent, contacts, logo, note),
// edited on the shop record. Contacts and a picked logo stay on the page until Save; a
// save that fails keeps what was typed and leaves the record and the logo file as they
// were. Without a shop record the page says so and cannot save.
#include "korval_pos/services/helpers/devices/shop_profile_service.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace korval {

class AppProvider;
class DeviceHelper;
class FlowLayout;
class ModalHost;
class NumberField;

class InvoiceSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 600;
    // Gives the chosen file, or empty when the choice was cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    InvoiceSettingsPage(AppProvider& app, ModalHost& modals, DeviceHelper& devices, QWidget* parent = nullptr);

    // Fills the fields from the stored shop record.
    void load();
    void retranslate();
    void save();
    void pickLogo();
    void askContact();
    void removeContact(const QString& contact);

    // The tax field keeps the leading digits with at most two decimals of what is typed;
    // a text with any other mark is kept as typed, for the field to say why it is refused.
    static QString filteredTaxText(const QString& typed);

    // Replaces the platform's file dialog; empty restores it.
    static void setFileChooser(FileChooser chooser);

    QLineEdit* companyNameField() const { return m_companyName; }
    QLineEdit* shopNameField() const { return m_shopName; }
    QLineEdit* shopNameEnField() const { return m_shopNameEn; }
    QPlainTextEdit* addressField() const { return m_address; }
    QPlainTextEdit* addressEnField() const { return m_addressEn; }
    QLineEdit* regNoField() const { return m_regNo; }
    QLineEdit* taxNoField() const { return m_taxNo; }
    NumberField* taxField() const { return m_tax; }
    QPlainTextEdit* noteField() const { return m_note; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* addContactButton() const { return m_addContact; }
    QPushButton* logoButton() const { return m_pickLogo; }
    QLabel* logoPreview() const { return m_logoPreview; }
    QLabel* notice() const { return m_notice; }
    const QStringList& contacts() const { return m_contacts; }
    bool hasShopRecord() const { return m_hasShop; }
    bool showsLogo() const;
    // The message under a field ("companyName", "shopName", "address", "tax"); empty when none.
    QString fieldError(const QString& field) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildContacts();
    void refreshLogo();
    void refreshSave();
    bool validate();

    AppProvider& m_app;
    ModalHost& m_modals;
    ShopProfileService m_service;
    bool m_hasShop = false;
    bool m_saving = false;
    bool m_faded = false;
    QString m_logoPath;  // what the record names, as it was read
    std::optional<QByteArray> m_pickedLogo;
    QStringList m_contacts;

    QLabel* m_notice;
    QLabel* m_logoTitle;
    QLabel* m_logoPreview;
    QPushButton* m_pickLogo;
    QLabel* m_businessTitle;
    QLabel* m_companyNameLabel;
    QLineEdit* m_companyName;
    QLabel* m_companyNameError;
    QLabel* m_shopNameLabel;
    QLineEdit* m_shopName;
    QLabel* m_shopNameError;
    QLabel* m_shopNameEnLabel;
    QLineEdit* m_shopNameEn;
    QLabel* m_addressLabel;
    QPlainTextEdit* m_address;
    QLabel* m_addressError;
    QLabel* m_addressEnLabel;
    QPlainTextEdit* m_addressEn;
    QLabel* m_regNoLabel;
    QLineEdit* m_regNo;
    QLabel* m_taxNoLabel;
    QLineEdit* m_taxNo;
    QLabel* m_taxLabel;
    NumberField* m_tax;
    QLabel* m_taxError;
    QLabel* m_contactsTitle;
    QPushButton* m_addContact;
    QWidget* m_chips;
    FlowLayout* m_chipFlow;
    QLabel* m_noteTitle;
    QLabel* m_noteLabel;
    QPlainTextEdit* m_note;
    QPushButton* m_save;
};

}  // namespace korval
