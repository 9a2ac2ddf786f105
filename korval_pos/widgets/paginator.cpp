/*
 * Shows a row of page buttons between Previous and Next, with the total count beside them. The
 * widget never changes page by itself: a click only reports the wanted page through the callback,
 * and the owner answers with setState(), which stores the new numbers and calls rebuild(). That
 * method asks generatePages() which pages to show and creates the number buttons afresh. Texts are
 * refreshed separately by retranslate().
 */
#include "korval_pos/widgets/paginator.h"

#include "korval_pos/l10n/count_cap_text.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/flow_layout.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace korval {

namespace {
// The size at which the filling loops stop. The first and last page may come on top, so a row
// holds at most 15 numbers.
constexpr int kWindow = 13;
}

// Collects up to seven pages before c, then pages after it, then fills what is left of the window
// near either end. With n = 20, c = 10 gives 1, 3 to 15 and 20; c = 1 gives 1 to 13 and 20; c = 20
// gives 1 and 8 to 20. The steps append out of order, hence the sort at the end. With c = 1 and n
// = 0 the result is page 1 alone.
QList<int> Paginator::generatePages(int c, int n)
{
    QList<int> pages{c};
    for (int p = c - 7; p <= c - 1; ++p)
        if (p >= 1) pages.append(p);
    for (int p = c + 1; p <= c + 8 && pages.size() < kWindow; ++p)
        if (p <= n) pages.append(p);
    // Near the start few pages precede c, so the window grows forwards. For c = 1 the loop above
    // stops at 9 and this one adds 10 to 13. The last page is left to the final step.
    if (c < 7 && n > 6)
        for (int p = c + 6; p <= c + 21 && pages.size() < kWindow; ++p)
            if (p < n && !pages.contains(p)) pages.append(p);
    // Near the end the window grows backwards from the current page, nearest first, so
    // it stays one run of pages.
    if (c > n - 7)
        for (int p = c - 1; p >= c - 12 && pages.size() < kWindow; --p)
            if (p >= 1 && !pages.contains(p)) pages.append(p);
    if (!pages.contains(1)) pages.append(1);
    if (n > 0 && !pages.contains(n)) pages.append(n);
    std::sort(pages.begin(), pages.end());
    return pages;
}

int Paginator::pageCount(int totalCount, int pageSize)
{
    // Also keeps a zero page size out of the division below.
    if (pageSize <= 0 || totalCount <= 0) return 0;
    // Rounds up: 41 entries at 20 a page give 60 / 20 = 3 pages, while 40 give 59 / 20 = 2.
    return (totalCount + pageSize - 1) / pageSize;
}

Paginator::Paginator(int currentPage, int totalPages, int totalCount, std::function<void(int)> onPageChanged,
                     QWidget* parent)
    : QWidget(parent), m_current(currentPage), m_pages(totalPages), m_count(totalCount),
      m_onPageChanged(std::move(onPageChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_previous = new QPushButton(this);
    m_next = new QPushButton(this);
    m_numbers = new QWidget(this);
    // Many pages on a narrow window wrap onto further lines rather than squeeze.
    auto* numbers = new FlowLayout(4, m_numbers);
    numbers->setCentred(true);
    // The count says what it counts: a bare number beside Next reads as one more page.
    auto* totalBox = new QWidget(this);
    totalBox->setObjectName(QStringLiteral("paginatorTotal"));
    totalBox->setAttribute(Qt::WA_StyledBackground);
    totalBox->setFixedHeight(40);
    totalBox->setStyleSheet(QStringLiteral("#paginatorTotal { border: 1px solid %1; border-radius: 8px; }")
                                .arg(theme::css(theme::kPrimary)));
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(12, 0, 12, 0);
    totalRow->setSpacing(4);
    m_caption = new QLabel(totalBox);
    m_caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kPrimary)));
    m_total = new QLabel(totalBox);
    m_total->setStyleSheet(QStringLiteral("font-weight: bold;"));
    totalRow->addWidget(m_caption);
    totalRow->addWidget(m_total);
    for (QPushButton* b : {m_previous, m_next}) b->setFixedHeight(40);
    row->addWidget(m_previous);
    row->addWidget(m_numbers, 1);
    row->addWidget(m_next);
    row->addSpacing(10);
    row->addWidget(totalBox);

    // The current page is read at the moment of the click, so the connection made here stays right
    // after every setState(). The button is dimmed but not disabled on the first page, and this
    // test is what makes it do nothing there.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        if (m_current > 1 && m_onPageChanged) m_onPageChanged(m_current - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_current < m_pages && m_onPageChanged) m_onPageChanged(m_current + 1);
    });
    retranslate();
    // Comes last because it needs the number area's layout, both side buttons and the total label.
    rebuild();
}

void Paginator::setState(int currentPage, int totalPages, int totalCount)
{
    m_current = currentPage;
    m_pages = totalPages;
    m_count = totalCount;
    rebuild();
}

void Paginator::retranslate()
{
    const KitTexts& s = KitTexts::of();
    m_previous->setText(s.previous());
    m_next->setText(s.next());
    m_caption->setText(s.totalPrefix().trimmed());
    m_total->setText(countText(m_count, m_capped));
}

void Paginator::changeEvent(QEvent* event)
{
    // The trigger for new texts is a switch between left-to-right and right-to-left layout.
    if (event->type() == QEvent::LayoutDirectionChange) retranslate();
    QWidget::changeEvent(event);
}

QStringList Paginator::numberRowTexts() const
{
    QStringList texts;
    // Children are listed in the order they were created, which rebuild() makes the ascending page
    // order, gaps included.
    for (const QWidget* w : m_numbers->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName().isEmpty()) continue;  // going
        if (const auto* b = qobject_cast<const QPushButton*>(w)) texts << b->text();
        else if (const auto* l = qobject_cast<const QLabel*>(w)) texts << l->text();
    }
    return texts;
}

// Returns null when the page is not among those shown.
QPushButton* Paginator::pageButton(int page) const
{
    return m_numbers->findChild<QPushButton*>(QStringLiteral("page-%1").arg(page));
}

void Paginator::styleButton(QPushButton* button, bool dimmed) const
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                         " min-width: 40px; padding: 0 2px; }")
                              .arg(dimmed ? theme::css(theme::kPrimary, 0.6) : theme::css(theme::kPrimary)));
}

void Paginator::rebuild()
{
    // Later, not now: the owner may set a new state from inside a button's own click.
    for (QWidget* old : m_numbers->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_numbers->layout()->removeWidget(old);
        // Until the event loop deletes it, the old widget is still a child. Without its name,
        // pageButton() cannot return it in place of its successor and numberRowTexts() skips it.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    m_shown = generatePages(m_current, m_pages);
    // Zero means no page has been placed yet, so no gap comes before the first. For 1, 3, 4 a gap
    // precedes 3, since 3 > 1 + 1, but none precedes 4.
    int before = 0;
    for (int page : m_shown) {
        // Pages left out are marked: 13 and 1668 never read as neighbours.
        if (before > 0 && page > before + 1) {
            auto* gap = new QLabel(QStringLiteral("…"), m_numbers);
            gap->setObjectName(QStringLiteral("pageGap"));
            gap->setFixedHeight(40);
            gap->setAlignment(Qt::AlignCenter);
            gap->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; padding: 0 4px;").arg(theme::css(theme::kPrimary)));
            m_numbers->layout()->addWidget(gap);
        }
        before = page;
        auto* button = new QPushButton(QString::number(page), m_numbers);
        button->setObjectName(QStringLiteral("page-%1").arg(page));
        button->setFixedHeight(40);
        styleButton(button, page == m_current);
        connect(button, &QPushButton::clicked, this, [this, page] {
            if (page != m_current && m_onPageChanged) m_onPageChanged(page);
        });
        m_numbers->layout()->addWidget(button);
    }
    // These conditions are the opposites of the click tests in the constructor, so a side button
    // looks dimmed exactly when clicking it does nothing. Keep the two in step.
    styleButton(m_previous, m_current < 2);
    styleButton(m_next, m_current >= m_pages);
    m_total->setText(countText(m_count, m_capped));
}

void Paginator::setCapped(bool capped)
{
    m_capped = capped;
    // Only the total depends on the cap, so the page buttons are left alone.
    m_total->setText(countText(m_count, m_capped));
}

QString Paginator::countText(long long count, bool capped)
{
    // When capped, the number passed in is ignored and the cap text stands in its place.
    return capped ? countCapText() : QString::number(count);
}

}  // namespace korval
