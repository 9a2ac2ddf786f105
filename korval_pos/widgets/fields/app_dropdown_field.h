#pragma once
// The labelled drop-down of the forms. The owner keeps the value: choosing an entry
// only calls back, and the field shows what setValue() gives it. validate() runs the
// validator and shows its message under the field.
#include <QFrame>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace korval {

class FieldBox;

class AppDropdownField : public QFrame {
    Q_OBJECT
public:
    struct Entry {
        QVariant value;
        QString label;
    };
    using Validator = std::function<std::optional<QString>(const QVariant& value)>;

    AppDropdownField(const QString& label, std::vector<Entry> items, std::function<void(const QVariant&)> onChanged,
                     const QString& icon = QStringLiteral("▾"), Validator validator = {}, int minHeight = 56,
                     QWidget* parent = nullptr);

    // An invalid QVariant: nothing selected.
    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }
    void setItems(std::vector<Entry> items);
    void setLabel(const QString& label);

    // Shows the validator's message (or hides it); true when the value passes.
    bool validate();
    QString errorText() const;

    QComboBox* combo() const { return m_combo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void paintFocus(qreal focusProgress);
    void fill();

    std::vector<Entry> m_items;
    std::function<void(const QVariant&)> m_onChanged;
    Validator m_validator;
    QVariant m_value;
    bool m_filling = false;
    FieldBox* m_box;
    QLabel* m_label;
    QComboBox* m_combo;
    QLabel* m_icon;
    QLabel* m_error;
};

}  // namespace korval
