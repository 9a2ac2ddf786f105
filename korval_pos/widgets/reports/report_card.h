#pragma once
// A panel of the report screens: rounded, lightly shadowed, a tinted header strip with
// an icon, the title and an optional badge at its end, then the content padded 20.
#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace korval {

class ReportCard : public QWidget {
    Q_OBJECT
public:
    ReportCard(const QString& icon, const QColor& accent, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // An empty text hides the badge.
    void setBadge(const QString& text);
    QVBoxLayout* content() const { return m_content; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* badge() const { return m_badge; }

private:
    QLabel* m_title;
    QLabel* m_badge;
    QVBoxLayout* m_content;
};

}  // namespace korval
