/*
 * Asks for one typed address and answers through done(): with the trimmed text from the probe
 * button, without a value from the cancel button. Enter in the field presses the probe button, so
 * both routes give the same answer. The text is not parsed here, so its receiver has to judge
 * whether it is an address.
 */
#include "korval_pos/widgets/start/pos_manual_ip_dialog.h"

#include "korval_pos/l10n/terminal_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korval {

PosManualIpDialog::PosManualIpDialog(QWidget* parent) : DialogCard(parent)
{
    const TerminalTexts& t = TerminalTexts::of();
    setObjectName(QStringLiteral("posManualIpDialog"));
    // A plain QWidget subclass paints a style sheet background only with this attribute; the id in
    // the selector below keeps the white and the rounding off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posManualIpDialog { background: white; border-radius: 20px; }"));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* heading = new QLabel(t.enterPrimaryIp(), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    auto* caption = new QLabel(t.ipAddress(), this);
    m_address = new QLineEdit(this);
    m_address->setPlaceholderText(QStringLiteral("192.168.1.10"));
    m_address->setInputMethodHints(Qt::ImhPreferNumbers);
    // An address keeps its left-to-right order in Arabic too.
    m_address->setLayoutDirection(Qt::LeftToRight);
    m_address->setMinimumHeight(40);
    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(t.cancel(), this);
    m_probe = new QPushButton(t.probe(), this);
    for (QPushButton* b : {m_cancel, m_probe}) b->setMinimumHeight(42);
    m_probe->setDefault(true);
    m_probe->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                          " font-weight: 600; }")
                               .arg(theme::css(theme::kBrand)));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_probe, 1);
    column->addWidget(heading);
    column->addWidget(caption);
    column->addWidget(m_address);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_probe, &QPushButton::clicked, this, [this] { done(m_address->text().trimmed()); });
    connect(m_address, &QLineEdit::returnPressed, m_probe, &QPushButton::click);
    // The focus waits for the next turn of the event loop, when the code that built the dialog has
    // had the chance to show it. With the field as context, the call is dropped if the field is
    // deleted first.
    QTimer::singleShot(0, m_address, [field = m_address] { field->setFocus(); });
}

}  // namespace korval
