#pragma once
// A one-line label that gives way: narrower than its text, it draws the text cut with
// an ellipsis, and the whole text shows on hover. text() stays the whole text. A long
// name (a printer called by two hundred letters) no longer pushes the buttons beside
// it off the page.
#include <QLabel>

namespace korval {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The text as drawn at the present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};

}  // namespace korval
