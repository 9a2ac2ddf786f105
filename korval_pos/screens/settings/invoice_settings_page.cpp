/*
 * Lays out a scrolling form over one shop record, fills it, checks it and hands it back as a
 * single edit. The constructor creates the widgets and ends in load(), which copies the record
 * into the fields and goes on to retranslate() for captions, contact chips, logo preview and save
 * button. Contact and logo changes touch only m_contacts and m_pickedLogo, then redraw their own
 * part. save() runs validate(), gathers the fields and these two members into a ShopProfileEdit
 * and passes it to m_service. The save button depends on m_hasShop and m_saving, so refreshSave()
 * has to follow a change to either.
 */
#include "korval_pos/screens/settings/invoice_settings_page.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/l10n/shop_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/device_info_settings.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/settings/add_contact.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/log.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// The picture is kept 20 pixels lower than its box, which leaves room for the dashed border.
constexpr int kLogoBoxHeight = 120;
constexpr int kLogoHeight = 100;

// Holds one chooser for all pages of this class. It is returned by reference so that
// setFileChooser() can assign to it; while it is empty, pickLogo() uses the Qt file dialog.
InvoiceSettingsPage::FileChooser& invoiceSettingsChooser()
{
    static InvoiceSettingsPage::FileChooser chosen;
    return chosen;
}

// Hands back the title label and the card's layout through the reference parameters. The
// constructor passes the same rows variable for each card, so whatever is added afterwards lands
// in the card created last.
QWidget* invoiceSettingsCard(QWidget* parent, QLabel*& title, QVBoxLayout*& rows)
{
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("panelCard"));
    theme::styleAsCard(card, 12);
    rows = new QVBoxLayout(card);
    rows->setContentsMargins(20, 16, 20, 16);
    rows->setSpacing(6);
    title = new QLabel(card);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    rows->addWidget(title);
    return card;
}

QLabel* invoiceSettingsLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    return label;
}

// A field's label, with the red mark of a required one.
QString invoiceSettingsLabelText(const QString& text, bool required)
{
    // The escaping keeps a character such as < in a translated caption from being read as markup
    // beside the span.
    return required ? text.toHtmlEscaped() + QStringLiteral("<span style=\"color:#D32F2F\"> *</span>") : text.toHtmlEscaped();
}

// The height is fixed from the font: with a line spacing of 17, two lines give 17 * 2 + 18 = 52
// pixels. Tab moves on to the next field, where a plain text edit would otherwise insert a tab
// character.
QPlainTextEdit* invoiceSettingsLines(QWidget* parent, int lines)
{
    auto* field = new QPlainTextEdit(parent);
    field->setTabChangesFocus(true);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 18);
    return field;
}

}  // namespace

void InvoiceSettingsPage::setFileChooser(FileChooser chooser) { invoiceSettingsChooser() = std::move(chooser); }

// Works in two steps: a text with anything but digits and points comes back unchanged, the rest is
// cut to its longest valid start. So "12.345" becomes "12.34", "1.2.3" becomes "1.2", and "5."
// stays, so that decimals can still follow. ".5" has no leading digit and gives an empty text.
QString InvoiceSettingsPage::filteredTaxText(const QString& typed)
{
    // Any other mark stays as typed for the field to refuse with its word: dropped, a
    // comma made "1,5" read as 15 %.
    static const QRegularExpression digitsAndPoints(QStringLiteral("^[\\d.]*$"));
    if (!digitsAndPoints.match(typed).hasMatch()) return typed;
    static const QRegularExpression leading(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch match = leading.match(typed);
    return match.hasMatch() ? match.captured(0) : QString();
}

InvoiceSettingsPage::InvoiceSettingsPage(AppProvider& app, ModalHost& modals, DeviceHelper& devices, QWidget* parent)
    : QWidget(parent), m_app(app), m_modals(modals), m_service(devices, ShopLogoStore(appSupportDir()))
{
    setObjectName(QStringLiteral("invoiceSettingsPage"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    m_notice = new QLabel(body);
    m_notice->setObjectName(QStringLiteral("noShopRecord"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; color: #E65100; border-radius: 8px; padding: 10px;"
                                           " font-weight: 600; }"));
    column->addWidget(m_notice);

    QVBoxLayout* rows = nullptr;
    column->addWidget(invoiceSettingsCard(body, m_logoTitle, rows));
    m_logoPreview = new QLabel(body);
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    m_logoPreview->setAlignment(Qt::AlignCenter);
    m_logoPreview->setFixedHeight(kLogoBoxHeight);
    m_logoPreview->setStyleSheet(QStringLiteral("QLabel { background: #FAFAFA; border: 1px dashed #BDBDBD; border-radius: 8px;"
                                                " color: #757575; }"));
    m_pickLogo = new QPushButton(body);
    m_pickLogo->setObjectName(QStringLiteral("pickLogo"));
    m_pickLogo->setMinimumHeight(40);
    rows->addWidget(m_logoPreview);
    rows->addWidget(m_pickLogo, 0, Qt::AlignLeading);

    column->addWidget(invoiceSettingsCard(body, m_businessTitle, rows));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    const auto line = [body](const QString& name) {
        auto* field = new QLineEdit(body);
        field->setObjectName(name);
        field->setMinimumHeight(38);
        return field;
    };
    m_companyNameLabel = invoiceSettingsLabel(body);
    m_companyName = line(QStringLiteral("companyName"));
    m_companyNameError = makeFieldError(body);
    m_shopNameLabel = invoiceSettingsLabel(body);
    m_shopName = line(QStringLiteral("shopName"));
    m_shopNameError = makeFieldError(body);
    m_shopNameEnLabel = invoiceSettingsLabel(body);
    m_shopNameEn = line(QStringLiteral("shopNameEn"));
    m_addressLabel = invoiceSettingsLabel(body);
    m_address = invoiceSettingsLines(body, 2);
    m_address->setObjectName(QStringLiteral("address"));
    m_addressError = makeFieldError(body);
    m_addressEnLabel = invoiceSettingsLabel(body);
    m_addressEn = invoiceSettingsLines(body, 2);
    m_addressEn->setObjectName(QStringLiteral("addressEn"));
    m_regNoLabel = invoiceSettingsLabel(body);
    m_regNo = line(QStringLiteral("regNo"));
    m_taxNoLabel = invoiceSettingsLabel(body);
    m_taxNo = line(QStringLiteral("taxNo"));
    m_taxLabel = invoiceSettingsLabel(body);
    m_tax = new NumberField(NumberRule::percent(), body);
    m_tax->setObjectName(QStringLiteral("taxPercent"));
    m_tax->setMinimumHeight(38);
    m_tax->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_taxError = makeFieldError(body);
    showNumberFaults(m_tax, m_taxError);
    // textEdited reports typing only, so the setText() below does not call this handler again. The
    // text is replaced only when the filter changed it, because setText() moves the cursor to the
    // end. The fault is read last, so that it belongs to the text now in the field.
    connect(m_tax, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = filteredTaxText(typed);
        if (kept != typed) m_tax->setText(kept);
        showFieldError(m_taxError, m_tax->faultText());
    });
    // ++r opens a new grid row and a plain r places the right-hand neighbour in the same one: the
    // shop name labels share row 3 and their fields row 4. A widget inserted here needs ++r only
    // if it is the first of its row.
    int r = 0;
    grid->addWidget(m_companyNameLabel, r, 0, 1, 2);
    grid->addWidget(m_companyName, ++r, 0, 1, 2);
    grid->addWidget(m_companyNameError, ++r, 0, 1, 2);
    grid->addWidget(m_shopNameLabel, ++r, 0);
    grid->addWidget(m_shopNameEnLabel, r, 1);
    grid->addWidget(m_shopName, ++r, 0);
    grid->addWidget(m_shopNameEn, r, 1);
    grid->addWidget(m_shopNameError, ++r, 0);
    grid->addWidget(m_addressLabel, ++r, 0, 1, 2);
    grid->addWidget(m_address, ++r, 0, 1, 2);
    grid->addWidget(m_addressError, ++r, 0, 1, 2);
    grid->addWidget(m_addressEnLabel, ++r, 0, 1, 2);
    grid->addWidget(m_addressEn, ++r, 0, 1, 2);
    grid->addWidget(m_regNoLabel, ++r, 0);
    grid->addWidget(m_taxNoLabel, r, 1);
    grid->addWidget(m_regNo, ++r, 0);
    grid->addWidget(m_taxNo, r, 1);
    grid->addWidget(m_taxLabel, ++r, 0);
    grid->addWidget(m_tax, ++r, 0);
    grid->addWidget(m_taxError, ++r, 0, 1, 2);
    rows->addLayout(grid);

    column->addWidget(invoiceSettingsCard(body, m_contactsTitle, rows));
    m_chips = new QWidget(body);
    m_chips->setObjectName(QStringLiteral("contactChips"));
    m_chipFlow = new FlowLayout(8, m_chips);
    m_addContact = new QPushButton(body);
    m_addContact->setObjectName(QStringLiteral("addContact"));
    m_addContact->setMinimumHeight(40);
    rows->addWidget(m_chips);
    rows->addWidget(m_addContact, 0, Qt::AlignLeading);

    column->addWidget(invoiceSettingsCard(body, m_noteTitle, rows));
    m_noteLabel = invoiceSettingsLabel(body);
    m_note = invoiceSettingsLines(body, 3);
    m_note->setObjectName(QStringLiteral("note"));
    rows->addWidget(m_noteLabel);
    rows->addWidget(m_note);

    m_save = new QPushButton(body);
    m_save->setObjectName(QStringLiteral("saveShopSettings"));
    m_save->setMinimumHeight(46);
    column->addWidget(m_save);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    addScrollingBody(this, body);

    connect(m_pickLogo, &QPushButton::clicked, this, &InvoiceSettingsPage::pickLogo);
    connect(m_addContact, &QPushButton::clicked, this, &InvoiceSettingsPage::askContact);
    connect(m_save, &QPushButton::clicked, this, &InvoiceSettingsPage::save);
    // Typing in either name clears the errors of both; they return only when validate() runs again
    // at the next save.
    for (QLineEdit* field : {m_companyName, m_shopName})
        connect(field, &QLineEdit::textEdited, this, [this] {
            showFieldError(m_companyNameError, {});
            showFieldError(m_shopNameError, {});
        });
    // QPlainTextEdit has no signal for typing alone, so this one also fires when load() fills the
    // address.
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] { showFieldError(m_addressError, {}); });
    // Has to come last: load() ends in retranslate(), which writes to labels and buttons whose
    // pointers are unset until the code above has assigned them.
    load();
}

// A read that throws is logged and then treated like a missing record: the notice appears, saving
// is disabled and the fields keep what they held. When a record is found, it overwrites unsaved
// input, contacts included.
void InvoiceSettingsPage::load()
{
    std::optional<Device> shop;
    try {
        shop = m_service.shop();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[shop settings] Failed to read the shop record: ") + QString::fromUtf8(e.what()));
    }
    m_hasShop = shop.has_value();
    if (shop) {
        m_companyName->setText(shop->companyName);
        m_shopName->setText(shop->shopName);
        m_shopNameEn->setText(shop->shopNameEn.value_or(QString()));
        m_address->setPlainText(shop->address.value_or(QString()));
        m_addressEn->setPlainText(shop->addressEn.value_or(QString()));
        m_regNo->setText(shop->regNo.value_or(QString()));
        m_taxNo->setText(shop->taxNo.value_or(QString()));
        m_note->setPlainText(shop->note.value_or(QString()));
        m_tax->setText(defaultDecimalText(shop->taxPerc));
        m_logoPath = shop->logo.value_or(QString());
        m_contacts = shop->contacts;
    }
    // A picture picked but not saved is dropped, so the preview redrawn below comes from the
    // stored logo.
    m_pickedLogo.reset();
    retranslate();
}

// Qt sends a show event each time the page comes back into view; m_faded limits the fade to the
// first one. The opacity goes to 0 before the animation starts, so the page does not flash at full
// strength.
void InvoiceSettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_faded) return;
    m_faded = true;
    transformFade(this)->setOpacity(0);
    enterThenDropEffect(this, kFadeMs, QEasingCurve::OutCubic);
}

// Leaves the typed fields alone, so it can run again on a change of language without losing input.
// The three calls at the end are needed because the empty contact list, the empty logo box and the
// save button carry translated texts too.
void InvoiceSettingsPage::retranslate()
{
    const ShopTexts& s = ShopTexts::of();
    const SettingsTexts& settings = SettingsTexts::of(s);
    m_notice->setText(refusalText(Refusal{RefusalCode::ShopRecordMissing}));
    m_notice->setVisible(!m_hasShop);
    m_logoTitle->setText(QStringLiteral("🖼  ") + s.logoCard());
    m_pickLogo->setText(QStringLiteral("🖼  ") + s.pickImage());
    m_businessTitle->setText(QStringLiteral("🏠  ") + settings.businessDetails());
    m_companyNameLabel->setText(invoiceSettingsLabelText(settings.englishCompanyName(), true));
    m_shopNameLabel->setText(invoiceSettingsLabelText(settings.shopName(), true));
    m_shopNameEnLabel->setText(invoiceSettingsLabelText(settings.englishShopName(), false));
    m_addressLabel->setText(invoiceSettingsLabelText(s.address(), true));
    m_addressEnLabel->setText(invoiceSettingsLabelText(settings.englishAddress(), false));
    m_regNoLabel->setText(invoiceSettingsLabelText(settings.commercialRegNo(), false));
    m_taxNoLabel->setText(invoiceSettingsLabelText(s.taxNo(), false));
    m_taxLabel->setText(invoiceSettingsLabelText(s.tax(), false));
    m_contactsTitle->setText(QStringLiteral("☎  ") + settings.contactsTitle());
    m_addContact->setText(QStringLiteral("+  ") + s.addContact());
    m_noteTitle->setText(QStringLiteral("ⓘ  ") + s.additionalInformation());
    m_noteLabel->setText(s.note());
    rebuildContacts();
    refreshLogo();
    refreshSave();
}

void InvoiceSettingsPage::refreshSave()
{
    const CommonTexts& s = CommonTexts::of();
    m_save->setText(m_saving ? s.saving() : QStringLiteral("🖫  ") + s.save());
    m_save->setEnabled(m_hasShop && !m_saving);
}

bool InvoiceSettingsPage::showsLogo() const
{
    return !m_logoPreview->pixmap().isNull();
}

// A picked picture wins over the stored one. Whatever gives no readable image ends in the
// placeholder text. Scaling keeps the proportions and also enlarges: 400x200 is drawn as 200x100,
// and so is 50x25.
void InvoiceSettingsPage::refreshLogo()
{
    QImage picture;
    if (m_pickedLogo)
        picture.loadFromData(*m_pickedLogo);
    else if (const std::optional<QByteArray> stored = m_service.logos().read(m_logoPath))
        picture.loadFromData(*stored);
    if (picture.isNull()) {
        m_logoPreview->setPixmap(QPixmap());
        m_logoPreview->setText(QStringLiteral("🖼\n") + ShopTexts::of().noLogoSelected());
        return;
    }
    m_logoPreview->setText({});
    m_logoPreview->setPixmap(QPixmap::fromImage(picture.scaledToHeight(kLogoHeight, Qt::SmoothTransformation)));
}

void InvoiceSettingsPage::rebuildContacts()
{
    // takeAt() passes the layout item to the caller, hence the delete, while the widget still
    // belongs to m_chips. It is hidden at once because deleteLater() acts only after control
    // returns to the event loop, and the old chips would otherwise show among the new ones.
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();  // the close mark being clicked may be what asked for this
        }
        delete item;
    }
    if (m_contacts.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("☏  ") + ShopTexts::of().noContactsAdded(), m_chips);
        none->setObjectName(QStringLiteral("noContactsAdded"));
        none->setStyleSheet(QStringLiteral("color: #757575;"));
        m_chipFlow->addWidget(none);
        return;
    }
    for (const QString& contact : m_contacts) {
        auto* chip = new QWidget(m_chips);
        chip->setObjectName(QStringLiteral("contactChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        // The selector confines the rounded background to the chip; without it the label and
        // button inside would take it on as well.
        chip->setStyleSheet(QStringLiteral("#contactChip { background: %1; border-radius: 16px; }")
                                .arg(theme::css(theme::kPrimary, 0.1)));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 6, 4);
        row->setSpacing(6);
        auto* text = new QLabel(QStringLiteral("☎ ") + isolated(contact), chip);
        text->setObjectName(QStringLiteral("contactText"));
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeContact"));
        remove->setText(QStringLiteral("✕"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QToolButton { color: #D32F2F; border: none; font-weight: bold; }"));
        // The contact is captured by value, since the loop's reference points into a list that
        // removeContact() changes.
        connect(remove, &QToolButton::clicked, this, [this, contact] { removeContact(contact); });
        row->addWidget(text);
        row->addWidget(remove);
        m_chipFlow->addWidget(chip);
    }
}

// Removes the first equal entry only: with A, B, A the cross on the last chip leaves B, A. An
// unknown contact leaves the list as it is.
void InvoiceSettingsPage::removeContact(const QString& contact)
{
    m_contacts.removeOne(contact);
    rebuildContacts();
}

// The answer arrives through a callback, so the page is held by a QPointer that turns null if the
// page is destroyed first. A cancelled or empty answer adds nothing; a contact entered twice is
// listed twice.
void InvoiceSettingsPage::askContact()
{
    QPointer<InvoiceSettingsPage> self(this);
    m_modals.open(new AddContact, [self](const QVariant& result) {
        if (!self || !result.isValid() || result.toString().isEmpty()) return;
        self->m_contacts.append(result.toString());
        self->rebuildContacts();
    });
}

// Keeps the file's raw bytes, not the decoded image, so the edit carries the picture in its own
// format. Cancelling or choosing an unreadable file leaves an earlier pick in place.
void InvoiceSettingsPage::pickLogo()
{
    const QString path = invoiceSettingsChooser()
                             ? invoiceSettingsChooser()(this)
                             : QFileDialog::getOpenFileName(this, ShopTexts::of().pickImage(), QString(),
                                                            QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"));
    if (path.isEmpty()) return;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    // A file that could not be opened arrives here as empty bytes. Decoding is tried because a
    // file's extension says nothing certain about its content.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        FloatingMessage::show(this, refusalText(Refusal{RefusalCode::PictureUnreadable}), FloatingMessage::Kind::Error);
        return;
    }
    m_pickedLogo = bytes;
    refreshLogo();
}

// An unknown name gives the same empty text as a field without an error. The tax field is "tax"
// here, although its object name is "taxPercent".
QString InvoiceSettingsPage::fieldError(const QString& field) const
{
    if (field == QLatin1String("companyName")) return fieldErrorText(m_companyNameError);
    if (field == QLatin1String("shopName")) return fieldErrorText(m_shopNameError);
    if (field == QLatin1String("address")) return fieldErrorText(m_addressError);
    if (field == QLatin1String("tax")) return fieldErrorText(m_taxError);
    return {};
}

// Checks all the fields before returning, so that one attempt shows every error found. ok can only
// go from true to false, and a text of spaces counts as blank.
bool InvoiceSettingsPage::validate()
{
    const CommonTexts& s = CommonTexts::of();
    bool ok = true;
    const auto required = [&](const QString& text, QLabel* error) {
        const bool blank = text.trimmed().isEmpty();
        showFieldError(error, blank ? s.fieldRequired() : QString());
        ok = ok && !blank;
    };
    required(m_companyName->text(), m_companyNameError);
    required(m_shopName->text(), m_shopNameError);
    required(m_address->toPlainText(), m_addressError);
    // An empty tax field passes and is saved as 0; any other text has to read as a number.
    const bool taxReads = m_tax->text().trimmed().isEmpty() || m_tax->value().has_value();
    const QString word = m_tax->faultText();
    // The range text stands in for a number that is too large and for a refusal without words of
    // its own; otherwise the field's own words are shown.
    showFieldError(m_taxError, taxReads                                                                ? QString()
                               : word.isEmpty() || m_tax->reading().fault == NumberFault::TooLarge ? ShopTexts::of().percentRange()
                                                                                                    : word);
    return ok && taxReads;
}

// The button is disabled while saving or without a record, but save() is public and can be called
// without it, so both conditions are checked again here.
void InvoiceSettingsPage::save()
{
    if (m_saving || !validate()) return;
    if (!m_hasShop) {
        FloatingMessage::show(this, refusalText(Refusal{RefusalCode::ShopRecordMissing}), FloatingMessage::Kind::Error);
        return;
    }
    // validate() let an empty tax field through, and value_or(0) turns it into 0 percent. logo
    // stays unset unless a picture was picked since the last load or successful save.
    ShopProfileEdit edit{.companyName = m_companyName->text(),
                         .shopName = m_shopName->text(),
                         .shopNameEn = m_shopNameEn->text(),
                         .address = m_address->toPlainText(),
                         .addressEn = m_addressEn->toPlainText(),
                         .regNo = m_regNo->text(),
                         .taxNo = m_taxNo->text(),
                         .note = m_note->toPlainText(),
                         .taxPerc = m_tax->value().value_or(0),
                         .contacts = m_contacts,
                         .logo = m_pickedLogo};
    m_saving = true;
    refreshSave();
    const Outcome<Device> stored = m_service.save(m_app.user().value_or(User{}), edit);
    m_saving = false;
    // Comes before the outcome is looked at, so the button is usable again after a refusal too.
    refreshSave();
    if (!stored) {
        const Refusal& why = stored.refusal();
        if (why.code == RefusalCode::SaveFailed)
            logLine(QStringLiteral("[shop settings] Not saved: ") + why.args.value(0));
        // This refusal concerns one field, so it is shown under that field as well as in the
        // message.
        if (why.code == RefusalCode::PercentOutOfRange) showFieldError(m_taxError, ShopTexts::of().percentRange());
        FloatingMessage::show(this, refusalText(why), FloatingMessage::Kind::Error);
        return;
    }
    // The record now names the new logo; the fields keep what was typed.
    m_logoPath = stored->logo.value_or(QString());
    // With the picked bytes gone, the next save does not send the same picture again, and the
    // preview below is read through the stored path.
    m_pickedLogo.reset();
    refreshLogo();
    FloatingMessage::show(this, CommonTexts::of().savedSuccessfully(), FloatingMessage::Kind::Success);
}

}  // namespace korval
