#include "korval_pos/widgets/sell/close_tab_confirm.h"

#include "korval_pos/l10n/bidi_isolate.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korval {

CloseTabConfirm::CloseTabConfirm(const QString& tableName, QWidget* parent) : DialogCard(parent)
{
    const S& s = S::of();
    setObjectName(QStringLiteral("closeTabConfirm"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#closeTabConfirm { background: white; border-radius: 20px; }"));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto* title = new QLabel(s.tabCloseTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(theme::css(theme::kPrimaryDark)));
    m_question = new QLabel(s.tabCloseBound(isolated(tableName, !s.isEnglish())), this);
    m_question->setWordWrap(true);
    m_question->setStyleSheet(QStringLiteral("font-size: 14px; color: #37474F;"));
    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(s.cancel(), this);
    m_confirm = new QPushButton(s.tabCloseConfirm(), this);
    for (QPushButton* b : {m_cancel, m_confirm}) b->setMinimumHeight(44);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 12px; }"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                            " font-weight: 600; }")
                                 .arg(theme::css(theme::kError)));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addWidget(title);
    column->addWidget(m_question);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(true); });
}

QString CloseTabConfirm::question() const { return m_question->text(); }

}  // namespace korval
