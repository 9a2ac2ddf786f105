/*
 * Previews a PDF file in a card, from which the user can copy the file elsewhere or start the
 * caller's action. The constructor loads the file into a document that the view renders, and
 * save() reads the same path again, so the file has to stay in place while the card is open.
 * Saving leaves the card open and reports through a floating message, while the action button
 * queues the callback on the event loop and closes the card. The destructor takes down the view
 * and then the document before it hands heap memory back.
 */
#include "korval_pos/widgets/dialogs/view_invoice.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QApplication>
#include <algorithm>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korval {

namespace {

// The heap keeps what was freed for later use, in every thread's pool (the report was
// written on a worker): a closed year's preview would otherwise stay hundreds of MB.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    // The argument 0 asks for no spare room to be kept at the top of the heap. With other C
    // libraries the function does nothing.
    malloc_trim(0);
#endif
}

// Reads the whole source and writes it to the target; the error text, or none.
std::optional<QString> copyFile(const QString& source, const QString& target)
{
    // The source is read to its end before the target is opened, so a failed read leaves the
    // target untouched. It also means the whole file is held in memory for the length of the copy.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return in.errorString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return in.errorString();
    OwnerOnlySaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString();
    // A short write counts as a failure, and so does a failed commit(): success is reported only
    // once both have gone through.
    if (out.write(bytes) != bytes.size()) return out.errorString();
    if (!out.commit()) return out.errorString();
    return std::nullopt;
}

}  // namespace

ViewInvoice::ViewInvoice(QString file, std::function<void()> onAction, Label actionLabel, QWidget* parent)
    : DialogCard(parent),
      m_file(std::move(file)),
      m_onAction(std::move(onAction)),
      m_actionLabel(std::move(actionLabel)),
      m_chooser(&ViewInvoice::askSavePath)
{
    setObjectName(QStringLiteral("viewInvoice"));
    theme::styleAsCard(this);
    setMinimumSize(480, 600);
    setMaximumWidth(600);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(60);
    header->setAttribute(Qt::WA_StyledBackground);
    // The rule has no selector, so it reaches the header's children too; this is how the icon and
    // the title turn white.
    header->setStyleSheet(QStringLiteral("background: %1; color: white; border-top-left-radius: 16px;"
                                         " border-top-right-radius: 16px;")
                              .arg(theme::css(theme::kPrimary)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 8, 0);
    auto* icon = new QLabel(QStringLiteral("🗎"), header);
    m_title = new QLabel(header);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    m_close = new QToolButton(header);
    m_close->setText(QStringLiteral("×"));
    m_close->setStyleSheet(QStringLiteral("color: white; font-size: 22px; border: none;"));
    headerRow->addWidget(icon);
    headerRow->addWidget(m_title, 1);
    headerRow->addWidget(m_close);
    column->addWidget(header);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(16, 8, 16, 8);
    strip->addWidget(new QLabel(KitTexts::of().pdfPreview(), this));
    strip->addStretch(1);
    strip->addWidget(new QLabel(KitTexts::of().doubleTapToZoom(), this));
    column->addLayout(strip);

    m_document = new QPdfDocument(this);
    m_document->load(m_file);
    m_view = new QPdfView(this);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    column->addWidget(m_view, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 12, 16, 0);
    actions->setSpacing(12);
    m_cancel = new QPushButton(this);
    m_save = new QPushButton(this);
    m_action = new QPushButton(this);
    for (QPushButton* b : {m_cancel, m_save, m_action}) b->setFixedHeight(50);
    m_action->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: bold;")
                                .arg(theme::css(theme::kPrimary)));
    // Stretch 1, 1 and 2: of 400 px for the three buttons, the action gets 200 and the others 100
    // each, minimum widths permitting.
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_save, 1);
    actions->addWidget(m_action, 2);
    column->addLayout(actions);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_save, &QPushButton::clicked, this, &ViewInvoice::save);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // A second click while the card is closing would queue the action again. The callback is
        // copied into the timer with the application as its context, so it still runs if the card
        // is destroyed before its turn comes.
        if (isClosing()) return;
        // The dialog closes at once; the action runs after, and is not waited for.
        if (std::function<void()> action = m_onAction) QTimer::singleShot(0, qApp, std::move(action));
        done();
    });
    retranslate();
}

ViewInvoice::~ViewInvoice()
{
    // Before the trim: the view's rendered pages, then the document's.
    delete m_view;
    // Both objects are children of this card, and Qt would delete them only after this body, too
    // late for the trim. Deleting them here is no double delete, because a destroyed child leaves
    // its parent's list.
    m_document->close();
    delete m_document;
    returnFreedMemory();
}

QSize ViewInvoice::sizeHint() const
{
    // Nine tenths of what it stands over, never below its minimum.
    const int height = parentWidget() ? parentWidget()->height() * 9 / 10 : 700;
    // A parent 1000 px high gives 900; one of 640 gives 576, which is raised to 600. Without a
    // parent the height is 700.
    return QSize(560, std::max(600, height));
}

QString ViewInvoice::suggestedFileName(qint64 msSinceEpoch)
{
    return QStringLiteral("invoice_") + QString::number(msSinceEpoch) + QStringLiteral(".pdf");
}

std::optional<QString> ViewInvoice::askSavePath(QWidget* parent, const QString& suggestedName)
{
    const QString path = QFileDialog::getSaveFileName(parent, CommonTexts::of().save(), suggestedName,
                                                      QStringLiteral("PDF (*.pdf)"));
    // Qt returns an empty path when the dialog is cancelled; save() then ends without a message.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void ViewInvoice::save()
{
    // The file dialog runs its own event loop, in which this card may be closed or even deleted.
    // The guarded pointer tells save() whether the card still exists when the chooser returns.
    QPointer<ViewInvoice> self(this);
    const QString suggested = suggestedFileName(QDateTime::currentMSecsSinceEpoch());
    std::optional<QString> error;
    try {
        const std::optional<QString> target = m_chooser ? m_chooser(this, suggested) : std::nullopt;
        // The guard is tested before m_file is read, since the member is gone with the card. An
        // empty chooser counts as a cancel.
        if (!self || !target) return;
        error = copyFile(m_file, *target);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Tested again because an exception from the chooser skips the check above. A closing card
    // shows no message, even if the copy was written.
    if (!self || isClosing()) return;
    if (error)
        FloatingMessage::show(this, CommonTexts::of().errorPrefix() + *error, FloatingMessage::Kind::Error);
    else
        FloatingMessage::show(this, CommonTexts::of().savedSuccessfully(), FloatingMessage::Kind::Success);
}

void ViewInvoice::retranslate()
{
    const KitTexts& s = KitTexts::of();
    m_title->setText(s.fileTitle());
    m_cancel->setText(QStringLiteral("✕  ") + s.cancel());
    m_save->setText(QStringLiteral("⭳  ") + s.save());
    m_action->setText(QStringLiteral("🖶  ") + (m_actionLabel ? m_actionLabel() : s.print()));
}

void ViewInvoice::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // The entrance plays on the first showing only; later ones leave the card as it is.
    if (m_animated) return;
    m_animated = true;
    // Measured once, at the start: a card 700 px high begins 210 px below its place.
    const qreal rise = height() * 0.3;
    // One clock, three curves: the fade eases out, the size springs into place, the
    // rise slows as it arrives.
    QEasingCurve fade(QEasingCurve::BezierSpline);
    fade.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    QEasingCurve spring(QEasingCurve::OutElastic);
    spring.setAmplitude(1);
    spring.setPeriod(0.4);
    const QEasingCurve arrive(QEasingCurve::OutCubic);
    // The clock is linear so that v is plain elapsed time and each curve below shapes it alone. At
    // v = 0 the card is transparent, at 0.8 of its size and lowered by the full rise; at v = 1 it
    // is opaque, full size and in place. Halfway, OutCubic gives 0.875, so 26.25 of 210 px are
    // left. The spring overshoots 1 on its way, which makes the card briefly larger than its final
    // size.
    enterThenDropEffect(this, kOpeningMs, QEasingCurve::Linear,
                        [rise, fade, spring, arrive](TransformFadeEffect* effect, qreal v) {
                            effect->setOpacity(fade.valueForProgress(v));
                            effect->setScale(0.8 + 0.2 * spring.valueForProgress(v));
                            effect->setOffset(QPointF(0, rise * (1 - arrive.valueForProgress(v))));
                        });
}

}  // namespace korval
