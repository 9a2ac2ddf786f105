/*
 * Builds a question card whose two buttons end it through the base's done. The question is kept
 * twice: as plain text in m_text, which stays as given, and as what the label shows, which
 * colourLine may replace with rich text. So question() answers the same before and after a line is
 * coloured.
 */
#include "korval_pos/widgets/dialogs/confirm_dialog.h"

#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& question, const QString& confirmText, QWidget* parent)
    : DialogCard(parent), m_text(question)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setAttribute(Qt::WA_StyledBackground);
    // By a mark of its own, not its name: a caller that names the dialog keeps its card.
    setProperty("confirmCard", true);
    setStyleSheet(QStringLiteral("*[confirmCard=\"true\"] { background: white; border-radius: 20px; }"));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_question = new QLabel(question, this);
    m_question->setWordWrap(true);
    m_question->setStyleSheet(QStringLiteral("font-size: 14px; color: #37474F;"));
    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(CommonTexts::of().cancel(), this);
    m_confirm = new QPushButton(confirmText, this);
    for (QPushButton* b : {m_cancel, m_confirm}) b->setMinimumHeight(44);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F5F5F5; color: #37474F; border: 1px solid #BDBDBD;"
                                           " border-radius: 12px; }"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                            " font-weight: 600; }")
                                 .arg(theme::css(theme::kError)));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addWidget(heading);
    column->addWidget(m_question);
    column->addLayout(buttons);
    // No argument here, so Cancel leaves no result instead of a false one; only the other button
    // passes true.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(true); });
}

QString ConfirmDialog::question() const { return m_text; }

void ConfirmDialog::colourLine(int line, const QColor& colour)
{
    // Starts again from the plain text, so a second call replaces the first colour and does not
    // add to it. With a question of two lines, 0 and 1 are accepted and 2 changes nothing.
    QStringList lines = m_text.split(QLatin1Char('\n'));
    if (line < 0 || line >= lines.size()) return;
    for (int i = 0; i < lines.size(); ++i) {
        // Escaped before the span goes round it, because the whole text is now read as rich text:
        // a typed less-than sign must stay a character, while the span must work.
        lines[i] = lines[i].toHtmlEscaped();
        if (i == line) lines[i] = QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(colour.name(), lines[i]);
    }
    m_question->setTextFormat(Qt::RichText);
    m_question->setText(lines.join(QStringLiteral("<br>")));
}

}  // namespace korval
