#pragma once
// What stops a document write, kept two ways: the refusals the caller words for the
// user, and the English lines the log has always carried for the same problems.
#include "korval_pos/services/outcome.h"

#include <QStringList>

#include <utility>

namespace korval {

class WriteProblems {
public:
    void add(Refusal refusal, QString logLine)
    {
        m_refusals.push_back(std::move(refusal));
        m_log.append(std::move(logLine));
    }
    void append(const WriteProblems& other)
    {
        m_refusals.insert(m_refusals.end(), other.m_refusals.begin(), other.m_refusals.end());
        m_log.append(other.m_log);
    }
    bool empty() const { return m_refusals.empty(); }
    const Refusals& refusals() const { return m_refusals; }
    // The log's one line for all of them.
    QString logText() const { return m_log.join(QStringLiteral(", ")); }

private:
    Refusals m_refusals;
    QStringList m_log;
};

}  // namespace korval
