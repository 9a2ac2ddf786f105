/*
 * Keeps mixed Arabic and Latin text in readable order, both inside strings and in input widgets.
 * The string functions add invisible direction characters around values. The widget functions
 * attach a keeper object, a child of its widget, which sets direction or alignment once and again
 * whenever the layout direction it watches changes. A keeper is found by its object name, so
 * asking twice for the same widget attaches only one.
 */
#include "korval_pos/widgets/bidi_text.h"

#include "korval_shared/l10n/active_language.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QRegularExpression>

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
        // The filter goes on the parent the field has at this moment, so the field must already
        // sit in its form; a later parent would not be watched.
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
        // An empty field follows the window. Otherwise the first strong character decides, and
        // text with none, such as a phone number, runs left to right.
        const Qt::LayoutDirection own =
            text.isEmpty() ? reading : text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (m_field->layoutDirection() != own) m_field->setLayoutDirection(own);
        const Qt::Alignment side = reading == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // AlignAbsolute stops Qt from mirroring left and right in a right-to-left field. Without
        // it, Arabic text typed in an English window would jump to the right.
        const Qt::Alignment alignment = Qt::AlignAbsolute | side | Qt::AlignVCenter;
        if (m_field->alignment() != alignment) m_field->setAlignment(alignment);
    }

    QLineEdit* m_field;
};

// Keeps a text box's paragraphs on the window's reading side: in Arabic an empty box,
// and the reason typed into it, start at the right.
class ReadingSideKeeper : public QObject {
public:
    static constexpr const char* kName = "readingSideKeeper";

    explicit ReadingSideKeeper(QPlainTextEdit* box) : QObject(box), m_box(box)
    {
        setObjectName(QLatin1String(kName));
        box->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::LayoutDirectionChange) apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const Qt::LayoutDirection reading = m_box->layoutDirection();
        // Starts from the document's current option, so that wrapping and other settings survive;
        // only direction and alignment change.
        QTextOption option = m_box->document()->defaultTextOption();
        option.setTextDirection(reading);
        option.setAlignment(Qt::AlignAbsolute | (reading == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        m_box->document()->setDefaultTextOption(option);
    }

    QPlainTextEdit* m_box;
};

// Keeps a label's text on the window's reading side whatever script it is in.
class LabelSideKeeper : public QObject {
public:
    static constexpr const char* kName = "labelSideKeeper";

    explicit LabelSideKeeper(QLabel* label) : QObject(label), m_label(label)
    {
        setObjectName(QLatin1String(kName));
        label->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::LayoutDirectionChange) apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const Qt::Alignment side = m_label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // Only the horizontal side is replaced; the label's vertical alignment is carried over.
        // AlignAbsolute keeps AlignRight at the right in a right-to-left label, where Qt would
        // otherwise mirror it.
        m_label->setAlignment(Qt::AlignAbsolute | side | (m_label->alignment() & Qt::AlignVertical_Mask));
    }

    QLabel* m_label;
};

}  // namespace

// The language is read at the moment of the call, so a text built earlier must be built again
// after a switch.
QString isolated(const QString& value) { return isolated(value, ActiveLanguage::current() == UiLanguage::Arabic); }

QString rangeText(const QString& from, const QString& to)
{
    const QString lead = ActiveLanguage::current() == UiLanguage::Arabic ? QStringLiteral("\u200F") : QString();
    return lead + isolated(from) + QStringLiteral(" - ") + isolated(to);
}

QString signedNumbersIsolated(const QString& text, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft) return text;
    // A sign that follows no letter or digit, then the number's digits and separators.
    static const QRegularExpression number(QStringLiteral("(?<![\\p{L}\\p{N}])[-+\\x{2212}]\\d[\\d.,]*"));
    static const QChar leftToRightIsolate(0x2066), popIsolate(0x2069);
    QString out;
    qsizetype from = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one; from marks the end of what has
        // been copied. For "x -11.50 y" this adds "x ", then the isolated "-11.50", and the tail "
        // y" follows after the loop.
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += leftToRightIsolate + m.captured() + popIsolate;
        from = m.capturedEnd();
    }
    // A match is at least a sign and a digit long, so from is still 0 only when there was none.
    if (from == 0) return text;
    out += QStringView(text).mid(from);
    return out;
}


void followTextDirection(QLineEdit* field)
{
    // The keepers declare no Q_OBJECT, so they are looked up as plain QObject children by name.
    // The field owns the new keeper.
    if (!field->findChild<QObject*>(QLatin1String(TextDirectionKeeper::kName), Qt::FindDirectChildrenOnly))
        new TextDirectionKeeper(field);
}

void followReadingSide(QPlainTextEdit* box)
{
    if (!box->findChild<QObject*>(QLatin1String(ReadingSideKeeper::kName), Qt::FindDirectChildrenOnly))
        new ReadingSideKeeper(box);
}

void labelAtReadingSide(QLabel* label)
{
    if (!label->findChild<QObject*>(QLatin1String(LabelSideKeeper::kName), Qt::FindDirectChildrenOnly))
        new LabelSideKeeper(label);
}

}  // namespace korval
