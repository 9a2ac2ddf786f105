/*
 * A search box that tells its owner only of what the user does: typing and the clear button call
 * the callback, while setText() changes the text without calling it. Any change of text runs
 * refresh(), which shows the clear button only when there is something to clear. Focus changes
 * reach refresh() through the event filter, and the base class's progress signal then recolours
 * the icon.
 */
#include "korval_pos/widgets/fields/app_search_field.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace korval {

namespace {
const QColor kDarkGrey{0x3E, 0x49, 0x47};
}  // namespace

AppSearchField::AppSearchField(const QString& hint, ChangeCallback onChanged, const QString& icon, int height,
                               QWidget* parent)
    : FieldBox(parent), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("appSearchField"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    m_icon = new QLabel(icon, this);
    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(hint);
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0;"
                                          " font-size: 14px; font-weight: 600; color: #181D1C; }"));
    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(theme::clearButtonStyle());
    m_clear->setFixedSize(18, 18);
    m_clear->setVisible(false);
    row->addWidget(m_icon);
    row->addWidget(m_input, 1);
    row->addWidget(m_clear);

    // The keyboard focus lands on the line edit and not on this box, so its focus events have to
    // be watched from here.
    m_input->installEventFilter(this);
    followTextDirection(m_input);
    connect(m_input, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(this, &FieldBox::focusProgressChanged, this, &AppSearchField::paintIcon);
    // textEdited is not emitted for setText(), so an owner that sets the text inside its callback
    // does not call itself again.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_onChanged) m_onChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // clear() does not count as an edit: the owner hears of it exactly once, here.
        m_input->clear();
        // clear() has already run refresh() through textChanged, so the owner finds text() empty
        // and the clear button hidden.
        if (m_onChanged) m_onChanged(QString());
    });
    refresh();
}

QString AppSearchField::text() const { return m_input->text(); }
void AppSearchField::setText(const QString& text) { m_input->setText(text); }
void AppSearchField::setHint(const QString& hint) { m_input->setPlaceholderText(hint); }
bool AppSearchField::hasFieldFocus() const { return m_input->hasFocus(); }

bool AppSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refresh();
    // The focus event is only observed: it goes on to the base class and is not swallowed here.
    return FieldBox::eventFilter(watched, event);
}

void AppSearchField::refresh()
{
    setFocused(m_input->hasFocus());
    // Called directly too, so that the icon is coloured at construction without waiting for a
    // progress signal.
    paintIcon(focusProgress());
    m_clear->setVisible(!m_input->text().isEmpty());
}

void AppSearchField::paintIcon(qreal focusProgress)
{
    m_icon->setStyleSheet(QStringLiteral("font-size: 20px; background: transparent; color: %1;")
                              .arg(mixColours(kDarkGrey, kFocusColour, focusProgress).name(QColor::HexArgb)));
}

}  // namespace korval
