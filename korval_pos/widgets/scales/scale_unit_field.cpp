/*
 * Keeps a combo box in step with a value that its owner holds. choices() is the one list behind
 * both the items and the text given to the callback, and the constructor and setValue() both pass
 * through shown(), so a row is selected even for a missing or unlisted value.
 */
#include "korval_pos/widgets/scales/scale_unit_field.h"

#include <QSignalBlocker>

namespace korval {

const QStringList& ScaleUnitField::choices()
{
    static const QStringList units{QStringLiteral("kg"), QStringLiteral("g"), QStringLiteral("piece")};
    return units;
}

QString ScaleUnitField::shown(const std::optional<QString>& value)
{
    // No value gives "kg", "g" stays "g", and an unlisted "lb" gives "kg".
    return value && choices().contains(*value) ? *value : choices().front();
}

ScaleUnitField::ScaleUnitField(const std::optional<QString>& value, std::function<void(const QString&)> onChosen,
                               QWidget* parent)
    : QComboBox(parent), m_onChosen(std::move(onChosen))
{
    addItems(choices());
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Units are Latin in both languages.
    setLayoutDirection(Qt::LeftToRight);
    setStyleSheet(QStringLiteral("QComboBox { border: 1px solid #D0D5DD; border-radius: 8px; padding: 0 8px;"
                                 " background: white; }"));
    setValue(value);
    // Only a choice of the user calls back: a value set by the owner does not.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // Calling an empty std::function would throw, so the callback may be left out.
        if (m_onChosen && index >= 0) m_onChosen(choices().at(index));
    });
}

void ScaleUnitField::setValue(const std::optional<QString>& value)
{
    const QSignalBlocker quiet(this);
    // shown() returns a listed text, so indexOf() finds it and the index is not -1.
    setCurrentIndex(int(choices().indexOf(shown(value))));
}

}  // namespace korval
