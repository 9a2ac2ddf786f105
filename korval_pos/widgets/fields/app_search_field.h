#pragma once
// The search box of every list tool bar: an icon, the text and, while there is text, a
// clear button. The frame turns teal while the field has the keyboard focus.
#include "korval_pos/widgets/fields/field_box.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace korval {

class AppSearchField : public FieldBox {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const QString&)>;

    AppSearchField(const QString& hint, ChangeCallback onChanged, const QString& icon = QStringLiteral("⌕"),
                   int height = 48, QWidget* parent = nullptr);

    // The field's text; the owner sets and clears it here. Setting it calls no callback.
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setOnChanged(ChangeCallback onChanged) { m_onChanged = std::move(onChanged); }

    QLineEdit* input() const { return m_input; }
    QToolButton* clearButton() const { return m_clear; }
    bool hasFieldFocus() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void paintIcon(qreal focusProgress);

    ChangeCallback m_onChanged;
    QLabel* m_icon;
    QLineEdit* m_input;
    QToolButton* m_clear;
};

}  // namespace korval
