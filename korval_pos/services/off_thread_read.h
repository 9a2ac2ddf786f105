#pragma once
// A read sent to Qt's pool and answered on the UI thread while what asked for it stands:
// the asker's token is looked at on the UI thread, where the asker is let go, so an
// answer never reaches a screen or a search that is gone. The worker posts the answer
// itself: a continuation attached to the worker's future with a context
// (QFuture::then) could run twice when the read ended before it was attached, and the
// second run started a promise already moved away.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace korval {

// `read` runs on a worker thread and may throw; `done(value or none, failure's text)`
// runs on the UI thread unless `asker` has expired by then. Called on the UI thread.
template <class Result, class Read, class Done>
void readOffUiThread(std::weak_ptr<const void> asker, Read read, Done done)
{
    struct Answer {
        std::optional<Result> result;
        QString failure;
    };
    // Taken here: the application outlives the pool's work (its end waits for the pool).
    QObject* answersOn = QCoreApplication::instance();
    QThreadPool::globalInstance()->start(
        [asker = std::move(asker), answersOn, read = std::move(read), done = std::move(done)]() mutable {
            auto answer = std::make_shared<Answer>();
            try {
                answer->result.emplace(read());
            } catch (const std::exception& e) {
                answer->failure = QString::fromUtf8(e.what());
            }
            QMetaObject::invokeMethod(
                answersOn,
                [asker, answer, done = std::move(done)]() mutable {
                    if (asker.expired()) return;
                    done(std::move(answer->result), answer->failure);
                },
                Qt::QueuedConnection);
        });
}

}  // namespace korval
