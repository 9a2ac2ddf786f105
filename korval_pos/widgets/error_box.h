#pragma once
// The red box with a warning sign that says why something cannot go on.
#include <QWidget>

class QLabel;

namespace korval {

class ErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* parent = nullptr);
    void setText(const QString& text);
    QLabel* text() const { return m_text; }

private:
    QLabel* m_text;
};

}  // namespace korval
