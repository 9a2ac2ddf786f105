/*
 * Sets a warning sign beside a wrapping text, both in the error colour, on a pale bordered ground;
 * the text is empty until setText() is called.
 */
#include "korval_pos/widgets/error_box.h"

#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korval {

ErrorBox::ErrorBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorNotice"));
    setAttribute(Qt::WA_StyledBackground);
    // Selected by name, so that the labels inside do not get a border and background of their own.
    setStyleSheet(QStringLiteral("#errorNotice { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(theme::css(theme::kError, 0.08), theme::css(theme::kError, 0.4)));
    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(QStringLiteral("⚠"), this);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(theme::css(theme::kError)));
    m_text = new QLabel(this);
    m_text->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(theme::css(theme::kError)));
    m_text->setWordWrap(true);
    // Keeps the sign level with the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void ErrorBox::setText(const QString& text) { m_text->setText(text); }

}  // namespace korval
