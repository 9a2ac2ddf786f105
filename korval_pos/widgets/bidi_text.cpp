#include "korval_pos/widgets/bidi_text.h"

#include "korval_shared/l10n/active_language.h"

#include <QEvent>
#include <QLineEdit>

namespace korval {

namespace {

// Keeps the field's direction on its text and its alignment on the window's reading
// side. The field's own direction is fixed, so a language switch reaches it through
// the parent.
class TextDirectionKeeper : public QObject {
public:
    static constexpr const char* kName = "textDirectionKeeper";

    explicit TextDirectionKeeper(QLineEdit* field) : QObject(field), m_field(field)
    {
        setObjectName(QLatin1String(kName));
        connect(field, &QLineEdit::textChanged, this, [this] { apply(); });
        if (QWidget* parent = field->parentWidget()) parent->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange) apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const QWidget* parent = m_field->parentWidget();
        const Qt::LayoutDirection reading = parent ? parent->layoutDirection() : m_field->layoutDirection();
        const QString text = m_field->text();
        const Qt::LayoutDirection own =
            text.isEmpty() ? reading : text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (m_field->layoutDirection() != own) m_field->setLayoutDirection(own);
        const Qt::Alignment side = reading == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        const Qt::Alignment alignment = Qt::AlignAbsolute | side | Qt::AlignVCenter;
        if (m_field->alignment() != alignment) m_field->setAlignment(alignment);
    }

    QLineEdit* m_field;
};

}  // namespace

QString isolated(const QString& value) { return isolated(value, ActiveLanguage::current() == UiLanguage::Arabic); }


void followTextDirection(QLineEdit* field)
{
    if (!field->findChild<QObject*>(QLatin1String(TextDirectionKeeper::kName), Qt::FindDirectChildrenOnly))
        new TextDirectionKeeper(field);
}

}  // namespace korval
