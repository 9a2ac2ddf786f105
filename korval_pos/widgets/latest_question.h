#pragma once
// The questions a view asks of a lookup that may answer late (served elsewhere, or slow):
// only the answer to the latest question counts. A ticket taken when asking says, when
// the answer comes, whether it still counts: not once a newer question was asked, the
// view dropped its earlier answers, or the view itself is gone.
#include <QtGlobal>

#include <memory>

namespace korval {

class LatestQuestion {
public:
    class Ticket {
    public:
        bool isCurrent() const
        {
            const auto asked = m_asked.lock();
            return asked && *asked == m_number;
        }

    private:
        friend class LatestQuestion;
        Ticket(std::weak_ptr<const quint64> asked, quint64 number) : m_asked(std::move(asked)), m_number(number) {}
        std::weak_ptr<const quint64> m_asked;
        quint64 m_number;
    };

    // A new question: the tickets taken before stop counting.
    Ticket ask() { return Ticket(m_asked, ++*m_asked); }
    // Nothing asked, but every answer still to come is dropped.
    void dropAnswers() { ++*m_asked; }

private:
    std::shared_ptr<quint64> m_asked = std::make_shared<quint64>(0);
};

}  // namespace korval
