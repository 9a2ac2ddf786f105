/*
 * Builds the common shell of a modal form and runs its save cycle. The constructor stacks header
 * band, content area and footer, but leaves the title and both footer buttons without text until
 * setFrameTexts() is called. The m_saving flag drives the footer: beginSaving() and endSaving()
 * flip it and retranslate, and setFrameTexts() turns it into button text and enabled state, so a
 * form's retranslate() has to call setFrameTexts() for a save to show. The form ends through
 * done(), without a result from the close button and Cancel, or with one from closeSaved().
 */
#include "korval_pos/widgets/dialogs/form_frame.h"

#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/dialogs/floating_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

FormFrame::FormFrame(const QString& objectName, const Look& look, QWidget* parent) : DialogCard(parent)
{
    setObjectName(objectName);
    theme::styleAsCard(this, 12);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // headerBand() fills m_title and m_close through its reference parameters, so it has to run
    // before the connections below use them.
    column->addWidget(headerBand(this, look, m_title, m_close));

    if (look.scrolls) {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_contentWidget = new QWidget(scroll);
        scroll->setWidget(m_contentWidget);
        // The card's white shows through rather than the window colour of the palette.
        scroll->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which turns the content widget's background filling on.
        m_contentWidget->setAutoFillBackground(false);
        column->addWidget(scroll, 1);
    } else {
        m_contentWidget = new QWidget(this);
        column->addWidget(m_contentWidget, 1);
    }
    m_content = new QVBoxLayout(m_contentWidget);
    m_content->setContentsMargins(20, 16, 20, 16);
    m_content->setSpacing(8);

    auto* footer = new QWidget(this);
    // Selected by name: a bare rule would reach the buttons and hide their text.
    footer->setObjectName(QStringLiteral("formFrameFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#formFrameFooter { background: #F5F5F5; border-bottom-left-radius: 12px;"
                                         " border-bottom-right-radius: 12px; }"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 12, 20, 12);
    m_cancel = new QPushButton(footer);
    m_save = new QPushButton(footer);
    footerRow->addWidget(m_cancel, 1);
    // Stretch 1 to 2: of 300 px for both buttons, Cancel gets 100 and the save button 200, unless
    // a minimum width prevents it.
    footerRow->addWidget(m_save, 2);
    column->addWidget(footer);

    // The close button stays enabled during a save, so the card may already be closing when
    // endSaving() is called.
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QWidget* FormFrame::headerBand(QWidget* parent, const Look& look, QLabel*& title, QToolButton*& close)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("formFrameHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(60);
    header->setStyleSheet(QStringLiteral("#formFrameHeader { border-top-left-radius: 12px; border-top-right-radius: 12px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                              .arg(theme::css(look.primary), theme::css(look.primaryDark)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    auto* icon = new QLabel(look.icon, header);
    icon->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    title = new QLabel(header);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 18px;"));
    close = new QToolButton(header);
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    headerRow->addWidget(icon);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(close);
    return header;
}

QString FormFrame::title() const { return m_title->text(); }

// While a save runs, saveText is passed over; the retranslate() in endSaving() brings it back.
void FormFrame::setFrameTexts(const QString& title, const QString& saveText)
{
    const CommonTexts& s = CommonTexts::of();
    m_title->setText(title);
    m_cancel->setText(s.cancel());
    m_save->setText(m_saving ? s.saving() : saveText);
    m_save->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
}

void FormFrame::beginSaving()
{
    m_saving = true;
    retranslate();
}

void FormFrame::endSaving()
{
    m_saving = false;
    if (!isClosing()) retranslate();
}

// Touches neither m_saving nor the card: the form stays open, and endSaving() has to be called
// separately to free the buttons.
void FormFrame::showSaveFailed(const QString& text)
{
    FloatingMessage::show(this, text.isEmpty() ? CommonTexts::of().errorSavingData() : text, FloatingMessage::Kind::Error);
}

// The message is shown before done(), while the card still stands in the window that the message
// is placed over.
void FormFrame::closeSaved(const QVariant& result)
{
    FloatingMessage::show(this, CommonTexts::of().savedSuccessfully(), FloatingMessage::Kind::Success);
    done(result);
}

void FormFrame::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    if (m_faded) return;
    m_faded = true;
    // Set before the animation starts, so that the card is not painted fully opaque for a moment
    // first.
    transformFade(this)->setOpacity(0);
    enterThenDropEffect(this, kFadeMs, QEasingCurve::InOutQuad);
}

}  // namespace korval
