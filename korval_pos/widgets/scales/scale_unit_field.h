#pragma once
// The selector of a scale unit: "kg", "g" or "piece", shown as they are in both
// languages. The owner keeps the value: the field shows what it is given ("kg" for none
// or for a text outside the three) and passes a chosen value to its callback.
#include <QComboBox>
#include <QStringList>

#include <functional>
#include <optional>

namespace korval {

class ScaleUnitField : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    static const QStringList& choices();
    // What a value is shown as.
    static QString shown(const std::optional<QString>& value);

    ScaleUnitField(const std::optional<QString>& value, std::function<void(const QString&)> onChosen,
                   QWidget* parent = nullptr);
    void setValue(const std::optional<QString>& value);

private:
    std::function<void(const QString&)> m_onChosen;
};

}  // namespace korval
