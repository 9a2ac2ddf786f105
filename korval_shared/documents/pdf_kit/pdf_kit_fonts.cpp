/*
 * Turns font bytes into family names that Qt can look up. registerFont() first makes sure both
 * shipped faces, read by bundledFont(), are registered, then adds the caller's bytes. addFont()
 * does the work for all of them and remembers the family by the bytes' content, in one map shared
 * by all threads. Failures surface as std::runtime_error.
 */
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <mutex>
#include <stdexcept>

// The resources live in a static library: their initialiser must be referenced.
static void initDocumentFontResources() { Q_INIT_RESOURCE(fonts); }

namespace korval::pdf {

namespace {

QString resourcePath(BundledFont face)
{
    return face == BundledFont::Bold ? QStringLiteral(":/assets/fonts/Amiri-Bold.ttf")
                                     : QStringLiteral(":/assets/fonts/Amiri-Regular.ttf");
}

QHash<QByteArray, QString>& registered()
{
    static QHash<QByteArray, QString> families;
    return families;
}

QString addFont(const QByteArray& bytes)
{
    // Documents are also drawn on workers (reports, statements) beside the UI thread's.
    static std::mutex lock;
    // Held over both the lookup and the registration, so two threads with the same bytes add the
    // font to Qt only once. registered() has no lock of its own.
    const std::lock_guard<std::mutex> guard(lock);
    auto& families = registered();
    if (const auto it = families.constFind(bytes); it != families.constEnd()) return *it;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) throw std::runtime_error("the document font could not be loaded");
    families.insert(bytes, names.first());
    return names.first();
}

}  // namespace

QByteArray bundledFont(BundledFont face)
{
    static const bool initialised = (initDocumentFontResources(), true);
    (void)initialised;
    QFile file(resourcePath(face));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing font resource " + resourcePath(face).toStdString());
    return file.readAll();
}

QString registerFont(const QByteArray& fontBytes)
{
    // If either face throws, the static stays unset and the next call tries again.
    static const bool shipped = [] {
        addFont(bundledFont(BundledFont::Regular));
        addFont(bundledFont(BundledFont::Bold));
        return true;
    }();
    (void)shipped;
    return addFont(fontBytes);
}

}  // namespace korval::pdf
