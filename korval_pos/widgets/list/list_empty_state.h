#pragma once
// What a list table shows when the page has no rows: a centred icon, message and
// optional action button.
#include <QWidget>

class QLabel;

namespace korval {

class ListEmptyState : public QWidget {
    Q_OBJECT
public:
    ListEmptyState(const QString& icon, const QString& message, QWidget* action = nullptr, QWidget* parent = nullptr);
    QString message() const;
    void setMessage(const QString& message);

private:
    QLabel* m_message;
};

}  // namespace korval
