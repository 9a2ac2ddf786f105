/*
 * A small form with one text field: save checks the text and either shows a refusal under the
 * field or closes the form with the text as its result.
 */
#include "korval_pos/widgets/settings/add_contact.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/shop_texts.h"
#include "korval_pos/services/helpers/devices/shop_profile_service.h"
#include "korval_pos/widgets/fields/field_error.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

// Equal minimum and maximum widths fix the form at kMaxWidth. The texts are left to retranslate,
// called last because it needs the label to exist.
AddContact::AddContact(QWidget* parent) : FormFrame(QStringLiteral("addContact"), Look{.icon = QStringLiteral("☎")}, parent)
{
    setMaximumWidth(kMaxWidth);
    setMinimumWidth(kMaxWidth);
    m_label = new QLabel(contentWidget());
    m_label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    m_field = new QLineEdit(contentWidget());
    m_field->setObjectName(QStringLiteral("contactField"));
    m_field->setMinimumHeight(40);
    m_error = makeFieldError(contentWidget());
    content()->addWidget(m_label);
    content()->addWidget(m_field);
    content()->addWidget(m_error);
    setFocusProxy(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, &AddContact::save);
    // textEdited fires for the user's edits only, so a refusal disappears as soon as the text is
    // being corrected.
    connect(m_field, &QLineEdit::textEdited, this, [this] { showFieldError(m_error, {}); });
    retranslate();
}

QString AddContact::error() const { return fieldErrorText(m_error); }

void AddContact::retranslate()
{
    const ShopTexts& s = ShopTexts::of();
    setFrameTexts(s.addContact(), s.save());
    m_label->setText(s.addContact());
}

// Puts the cursor in the field at each showing, so typing can start without a click.
void AddContact::showEvent(QShowEvent* event)
{
    FormFrame::showEvent(event);
    m_field->setFocus();
}

void AddContact::save()
{
    // Kept as typed: the page shows the contact as it was entered.
    const QString text = m_field->text();
    if (text.isEmpty()) return;
    // A refused text keeps the form open with the input intact, ready to be corrected.
    if (const std::optional<Refusal> refused = ShopProfileService::contactRefusal(text)) {
        showFieldError(m_error, refusalText(*refused));
        return;
    }
    done(text);
}

}  // namespace korval
