#include "korval_pos/widgets/catalogue/catalogue_form_card.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

CatalogueFormCard::CatalogueFormCard(const QString& objectName, bool editing, QWidget* parent)
    : DialogCard(parent), m_editing(editing)
{
    setObjectName(objectName);
    theme::styleAsCard(this, 12);
    setMinimumWidth(460);
    setMaximumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("catalogueFormHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(60);
    header->setStyleSheet(QStringLiteral("#catalogueFormHeader { border-top-left-radius: 12px; border-top-right-radius: 12px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                              .arg(theme::css(theme::kPrimary), theme::css(theme::kPrimaryDark)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    auto* icon = new QLabel(editing ? QStringLiteral("✎") : QStringLiteral("⊞"), header);
    icon->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    m_title = new QLabel(header);
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    m_close = new QToolButton(header);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    headerRow->addWidget(icon);
    headerRow->addWidget(m_title, 1);
    headerRow->addWidget(m_close);
    column->addWidget(header);

    auto* content = new QWidget(this);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(20, 16, 20, 8);
    m_body->setSpacing(8);
    m_namesRow = new QWidget(content);
    auto* names = new QHBoxLayout(m_namesRow);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(12);
    for (Field* field : {&m_nameField, &m_englishField}) {
        auto* box = new QWidget(m_namesRow);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        *field = makeField(box);
        boxColumn->addWidget(field->label);
        boxColumn->addWidget(field->input);
        boxColumn->addWidget(field->error);
        boxColumn->addStretch(1);
        names->addWidget(box, 1);
    }
    m_name = m_nameField.input;
    m_englishName = m_englishField.input;
    m_body->addWidget(m_namesRow);
    column->addWidget(content, 1);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("catalogueFormFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#catalogueFormFooter { background: #F5F5F5; border-bottom-left-radius: 12px;"
                                         " border-bottom-right-radius: 12px; }"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 12, 20, 12);
    m_cancel = new QPushButton(footer);
    m_save = new QPushButton(footer);
    m_save->setDefault(true);
    for (QPushButton* button : {m_cancel, m_save}) button->setFixedHeight(44);
    footerRow->addWidget(m_cancel, 1);
    footerRow->addWidget(m_save, 2);
    column->addWidget(footer);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    for (QLineEdit* field : {m_name, m_englishName})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
}

CatalogueFormCard::Field CatalogueFormCard::makeField(QWidget* parent)
{
    Field field{new QLabel(parent), new QLineEdit(parent), new QLabel(parent)};
    field.label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    field.input->setMinimumHeight(40);
    followTextDirection(field.input);
    field.error->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 12px;"));
    field.error->setWordWrap(true);
    field.error->setVisible(false);
    return field;
}

void CatalogueFormCard::showError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString CatalogueFormCard::nameError() const
{
    return m_nameField.error->isHidden() ? QString() : m_nameField.error->text();
}

QString CatalogueFormCard::englishNameError() const
{
    return m_englishField.error->isHidden() ? QString() : m_englishField.error->text();
}

void CatalogueFormCard::setTexts(const QString& title, const QString& nameLabel, const QString& englishLabel)
{
    m_title->setText(title);
    m_nameField.label->setText(nameLabel);
    m_englishField.label->setText(englishLabel);
}

void CatalogueFormCard::retranslate()
{
    const S& s = S::of();
    m_cancel->setText(s.cancel());
    m_save->setText(m_saving ? s.saving() : m_editing ? s.update() : s.save());
    m_save->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
}

bool CatalogueFormCard::checkName(const QString& message)
{
    showError(m_englishField.error, QString());
    const bool empty = m_name->text().trimmed().isEmpty();
    showError(m_nameField.error, empty ? message : QString());
    return !empty;
}

void CatalogueFormCard::runSave(const Write& write)
{
    if (m_saving) return;
    const S& s = S::of();
    m_saving = true;
    retranslate();
    QString storedId;
    std::optional<Refusal> refused;
    bool failed = false;
    try {
        refused = write(storedId);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error saving data: ") + QString::fromUtf8(e.what()));
        failed = true;
    } catch (...) {
        logLine(QStringLiteral("Error saving data: unknown error"));
        failed = true;
    }
    m_saving = false;
    retranslate();
    if (failed) {
        FloatingMessage::show(this, s.errorSavingData(), FloatingMessage::Kind::Error);
        return;
    }
    if (refused) {
        switch (refused->code) {
        case RefusalCode::CategoryNameTaken:
        case RefusalCode::UnitNameTaken:
        case RefusalCode::ItemNameTaken:
            showError(m_nameField.error, refusalText(*refused));
            // A form may hide the names (the optional service): said where it is seen.
            if (m_namesRow->isHidden()) FloatingMessage::show(this, refusalText(*refused), FloatingMessage::Kind::Error);
            break;
        case RefusalCode::UnitEnglishNameTaken:
            showError(m_englishField.error, refusalText(*refused));
            break;
        default:
            FloatingMessage::show(this, refusalText(*refused), FloatingMessage::Kind::Error);
            break;
        }
        return;
    }
    FloatingMessage::show(this, s.savedSuccessfully(), FloatingMessage::Kind::Success);
    done(QVariant(storedId));
}

void CatalogueFormCard::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    if (m_faded) return;
    m_faded = true;
    transformFade(this)->setOpacity(0);
    enterThenDropEffect(this, kFadeMs, QEasingCurve::InOutQuad);
}

void keepLeadingAmount(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        static const QRegularExpression amount(QStringLiteral("^(\\d+)?\\.?\\d{0,2}"));
        const QString kept = amount.match(text).captured(0);
        if (kept != text) field->setText(kept);
    });
}


}  // namespace korval
