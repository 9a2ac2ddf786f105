/*
 * Builds the shared frame of a small catalogue form and runs its save. The constructor lays out
 * the two name fields, and a form then adds its picture and number rows to the same body. At a
 * save, checkName and takeNumber put messages under the fields and tell the form whether its
 * values can be used. The form then passes runSave a callback that does the write, and the result
 * becomes a field message, a general failure message or the closing of the card.
 */
#include "korval_pos/widgets/catalogue/catalogue_form_card.h"

#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/widgets/catalogue/picture_tile.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// A field's message line keeps its room while empty: the card is sized when it opens,
// so a message that came later would squeeze the fields and the picture over each other.
void keepMessageRoom(QLabel* message)
{
    QSizePolicy policy = message->sizePolicy();
    // A layout normally gives a hidden widget no space; this makes it reserve the label's size
    // even then.
    policy.setRetainSizeWhenHidden(true);
    message->setSizePolicy(policy);
    // An empty label could still ask for less than a line, so the floor is one line of its font. A
    // message that wraps onto more lines can still grow past it.
    message->setMinimumHeight(message->fontMetrics().height());
}

}  // namespace

CatalogueFormCard::CatalogueFormCard(const QString& objectName, bool editing, QWidget* parent)
    : FormFrame(objectName, {.icon = editing ? QStringLiteral("✎") : QStringLiteral("⊞")}, parent), m_editing(editing)
{
    setMinimumWidth(460);
    setMaximumWidth(560);
    QWidget* content = contentWidget();
    body()->setContentsMargins(20, 16, 20, 8);
    m_namesRow = new QWidget(content);
    auto* names = new QHBoxLayout(m_namesRow);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(12);
    // Going through pointers lets one pass fill both members. Each box gets stretch 1, so the two
    // columns share the width evenly, and the stretch inside a box keeps its label and input at
    // the top when the other column's message wraps.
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
    // These aliases can be set only after the loop, since makeField creates the inputs there.
    m_name = m_nameField.input;
    m_englishName = m_englishField.input;
    body()->addWidget(m_namesRow);
    saveButton()->setDefault(true);
    for (QPushButton* button : {cancelButton(), saveButton()}) button->setFixedHeight(44);

    for (QLineEdit* field : {m_name, m_englishName})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
}

CatalogueFormCard::Field CatalogueFormCard::makeField(QWidget* parent)
{
    Field field{new QLabel(parent), new QLineEdit(parent), makeFieldError(parent)};
    field.label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    field.input->setMinimumHeight(40);
    followTextDirection(field.input);
    field.error->setWordWrap(true);
    keepMessageRoom(field.error);
    return field;
}

// Rows appear in the order of the calls, since each one appends its label, input and message to
// the body.
CatalogueFormCard::NumberFieldRow CatalogueFormCard::addNumberField(const NumberRule& rule)
{
    QWidget* parent = namesRow()->parentWidget();
    NumberFieldRow field{new QLabel(parent), new NumberField(rule, parent), makeFieldError(parent)};
    field.label->setStyleSheet(QStringLiteral("font-weight: 600; color: #424242;"));
    field.input->setMinimumHeight(40);
    field.error->setWordWrap(true);
    keepMessageRoom(field.error);
    showNumberFaults(field.input, field.error);
    body()->addWidget(field.label);
    body()->addWidget(field.input);
    body()->addWidget(field.error);
    return field;
}

std::optional<double> CatalogueFormCard::takeNumber(const NumberFieldRow& field, const QString& blankMessage,
                                                    const QString& unfinishedMessage)
{
    // One reading supplies both the message and the returned value, so the two cannot disagree.
    // The last branch covers a usable number as well as the remaining faults, and leaves the
    // wording to the field.
    const NumberReading typed = field.input->reading();
    showError(field.error, typed.fault == NumberFault::Blank        ? blankMessage
                           : typed.fault == NumberFault::Incomplete ? unfinishedMessage
                                                                    : field.input->missingText());
    return typed.value;
}

QString CatalogueFormCard::nameError() const { return fieldErrorText(m_nameField.error); }
QString CatalogueFormCard::englishNameError() const { return fieldErrorText(m_englishField.error); }

void CatalogueFormCard::addPictureTile(const std::optional<QString>& stored)
{
    m_picture = new PictureTile(120, contentWidget());
    m_picture->setPicture(stored);
    // Inserting at 0 and then putting the gap at 1 gives picture, 8 pixels, names row, whatever
    // the form has already added below.
    body()->insertWidget(0, m_picture, 0, Qt::AlignHCenter);
    body()->insertSpacing(1, 8);
}

std::optional<QString> CatalogueFormCard::picture() const
{
    return m_picture ? m_picture->picture() : std::nullopt;
}

QString CatalogueFormCard::saveText() const { return m_editing ? CommonTexts::of().update() : CommonTexts::of().save(); }

void CatalogueFormCard::setTexts(const QString& title, const QString& nameLabel, const QString& englishLabel)
{
    setFrameTexts(title, saveText());
    if (m_picture) m_picture->retranslate();
    m_nameField.label->setText(nameLabel);
    m_englishField.label->setText(englishLabel);
}

bool CatalogueFormCard::checkName(const QString& message)
{
    // A refusal from an earlier save may still stand under the English name, so it is cleared
    // here. That name is not checked: a blank one passes, while a main name of three spaces trims
    // to nothing and returns false.
    showError(m_englishField.error, QString());
    const bool empty = m_name->text().trimmed().isEmpty();
    showError(m_nameField.error, empty ? message : QString());
    return !empty;
}

void CatalogueFormCard::runSave(const Write& write)
{
    // A second trigger during a save is dropped, so the write is not started twice.
    if (isSaving()) return;
    beginSaving();
    QString storedId;
    std::optional<Refusal> refused;
    bool failed = false;
    // Nothing thrown by the write leaves this function, so endSaving is reached on every path and
    // the card does not stay in its saving state.
    try {
        refused = write(storedId);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error saving data: ") + QString::fromUtf8(e.what()));
        failed = true;
    } catch (...) {
        logLine(QStringLiteral("Error saving data: unknown error"));
        failed = true;
    }
    endSaving();
    // This must come before the refusal test: after an exception `refused` is still empty, which
    // would otherwise count as success and close the card.
    if (failed) {
        showSaveFailed();
        return;
    }
    if (refused) {
        switch (refused->code) {
        // The name codes of the different record kinds share one case because the card shows each
        // kind's name in the same field.
        case RefusalCode::CategoryNameTaken:
        case RefusalCode::UnitNameTaken:
        case RefusalCode::ItemNameTaken:
            showError(m_nameField.error, refusalText(*refused));
            // A form may hide the names (the optional service): said where it is seen.
            if (m_namesRow->isHidden()) showSaveFailed(refusalText(*refused));
            break;
        case RefusalCode::UnitEnglishNameTaken:
            showError(m_englishField.error, refusalText(*refused));
            break;
        default:
            showSaveFailed(refusalText(*refused));
            break;
        }
        return;
    }
    closeSaved(QVariant(storedId));
}

}  // namespace korval
