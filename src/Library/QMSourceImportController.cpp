/*
 * Imports media files into the library behind a modal sheet that shows a counter, the current file
 * name and a progress bar, and closes with a list of what was skipped or shortened. A single file
 * is built on the main thread and stored after a short delay. A list is walked on a global queue,
 * and each built record is handed to the main thread, which stores it, while the loop waits for
 * that hand-over. The controller and the loop share one LoopState through a shared_ptr, so the
 * loop can outlive the controller. Cancel, the hand-over and the destructor all meet on its mutex
 * and condition. The import ends with a completion call, a resource reload and importEnded.
 */
#include "Library/QMSourceImportController.h"

#include "Widgets/QMHoverButton.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMMediaCheck.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ToolLog.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>

// State shared by the controller and its background loop; the loop holds its own shared_ptr, so
// this outlives a deleted controller.
struct QMSourceImportController::LoopState
{
    QMutex mutex;
    QWaitCondition condition;
    // Set by the main thread when it has taken the record just built; the loop waits on it before
    // building the next file.
    bool handedOver = false;
    bool gone = false;     // the controller was deleted: the loop stops at once
    // Atomic because the loop reads it between files without taking the mutex.
    std::atomic<bool> canceled{false};
    // True from the start of a list import until the loop's Running guard is destroyed; a
    // single-file import never sets it.
    std::atomic<bool> loopRunning{false};
    QMResourceEntityPtr current; // guarded by mutex
    RecordBuildHook buildHook;   // copied at the start, read on the loop's thread
};

namespace {
// Function-local static, so every controller sees the hook last given to setRecordBuildHook.
QMSourceImportController::RecordBuildHook &recordBuildHook()
{
    static QMSourceImportController::RecordBuildHook hook;
    return hook;
}
} // namespace

// A list import copies the hook into its LoopState when it starts, so a later call here does not
// reach a running loop.
void QMSourceImportController::setRecordBuildHook(RecordBuildHook hook)
{
    recordBuildHook() = std::move(hook);
}

namespace {
// A "file:" URL string becomes its local path; anything else, such as "/a/b.mp4", is taken as a
// path already.
QString pathOfItem(const QString &item)
{
    const QUrl url(item);
    if (url.isLocalFile())
        return url.toLocalFile();
    return item;
}

// Asks the library view to read its records again.
void postReload()
{
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
}
} // namespace

// Each controller creates its own LoopState, which every loop it starts shares.
QMSourceImportController::QMSourceImportController(QObject *parent)
    : QMBaseSheetController(parent)
    , m_state(std::make_shared<LoopState>())
{
}

QMSourceImportController::~QMSourceImportController()
{
    // A loop still waiting for its hand-over stops at once.
    QMutexLocker locker(&m_state->mutex);
    m_state->canceled = true;
    // With gone set, the loop's Running guard does not post loopStoppedAfterCancel to the deleted
    // controller, and a loop that wakes after its build returns before handing anything over.
    m_state->gone = true;
    m_state->condition.wakeAll();
}

// Builds the sheet. The title, the file-name area inside a scroll area, the progress bar from 0 to
// 100, and a row with the counter and Cancel are stacked in that order.
QDialog *QMSourceImportController::makeWindow()
{
    auto *sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("QMSourceImportController"));
    // One size from the first file to the closing list: a long list scrolls inside it.
    sheet->setFixedSize(kSheetWidth, kSheetHeight);
    sheet->setStyleSheet(QStringLiteral("QDialog { background: white; } QLabel { color: #333333; }"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 18, 24, 18);
    m_titleField = new QLabel(AppSettings::GetAppLang(QStringLiteral("import")), sheet);
    QFont heading = m_titleField->font();
    heading.setPixelSize(15);
    heading.setBold(true);
    m_titleField->setFont(heading);
    m_countField = new QLabel(QStringLiteral("0/0"), sheet);
    m_countField->setObjectName(QStringLiteral("countField"));
    m_fileNameField = new QLabel;
    m_fileNameField->setObjectName(QStringLiteral("fileNameField"));
    m_fileNameField->setWordWrap(true);
    m_fileNameField->setTextFormat(Qt::PlainText);
    m_fileNameField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The file being read, then the closing list, read from its first line on (wheel, arrows, page keys).
    m_listArea = new QScrollArea(sheet);
    m_listArea->setObjectName(QStringLiteral("listArea"));
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_listArea->setWidgetResizable(true);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listArea->setFocusPolicy(Qt::StrongFocus);
    m_listArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_listArea->setWidget(m_fileNameField);
    m_progressView = new QProgressBar(sheet);
    m_progressView->setRange(0, 100);
    m_progressView->setValue(0);
    m_progressView->setTextVisible(false);
    m_cancelButton = new QMHoverButton(sheet);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    m_cancelButton->setHasBorder(true);
    m_cancelButton->setBorderColor(QColor(224, 224, 224));
    m_cancelButton->setBorderLineWith(1.0);
    m_cancelButton->setBackgroundColor(QColor(252, 252, 252));
    m_cancelButton->setBorderRadius(6.0);
    m_cancelButton->setTitleColor(Qt::black);
    m_cancelButton->setFixedSize(96, 30);
    // Cancel starts as the cancel action; endOrSummarise later replaces this action with "ok",
    // which only closes the sheet.
    m_cancelButton->setAction([this](QMHoverButton *) { onCancelAction(); });
    auto *row = new QHBoxLayout;
    row->addWidget(m_countField);
    row->addStretch();
    row->addWidget(m_cancelButton);
    layout->addWidget(m_titleField);
    layout->addWidget(m_listArea, 1);
    layout->addWidget(m_progressView);
    layout->addLayout(row);
    return sheet;
}

QStringList QMSourceImportController::listExtensions()
{
    // Every kind the library reads, as a drop on the library takes them.
    return NSStringExtension::mediaExtensions();
}

QStringList QMSourceImportController::filterPathArray(const QStringList &paths)
{
    const QStringList accepted = listExtensions();
    QStringList kept;
    for (const QString &item : paths) {
        if (accepted.contains(QFileInfo(pathOfItem(item)).suffix().toLower()))
            kept.append(item);
    }
    return kept;
}

QMHoverButton *QMSourceImportController::cancelButton() const
{
    return m_cancelButton;
}

// Only the closing list makes Cancel (then titled "ok") the default button.
QAbstractButton *QMSourceImportController::sheetDefaultButton() const
{
    return m_summary.isEmpty() ? nullptr : m_cancelButton.data();
}

QAbstractButton *QMSourceImportController::sheetCancelButton() const
{
    return m_cancelButton;
}

bool QMSourceImportController::isLoopRunning() const
{
    return m_state->loopRunning;
}

bool QMSourceImportController::isCanceled() const
{
    return m_state->canceled;
}

QString QMSourceImportController::counterText() const
{
    return m_countField ? m_countField->text() : QString();
}

QString QMSourceImportController::fileNameText() const
{
    return m_fileNameField ? m_fileNameField->text() : QString();
}

int QMSourceImportController::progressValue() const
{
    return m_progressView ? m_progressView->value() : 0;
}

void QMSourceImportController::setCounter(qint64 done, qint64 total)
{
    window();
    if (m_countField)
        m_countField->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    emit counterShown(done, total);
}

// Picks the record type by the path's kind, testing video first, then audio, then image. Only the
// video record reports progress. Any other kind gives null, which the loop skips as the wrong
// kind.
QMResourceEntityPtr QMSourceImportController::buildRecord(const QString &path,
                                                          const std::function<void(double)> &progress)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (NSStringExtension::isVideoType(path))
        return QMReVideoEntity::initWithFileUrl_progress_completion(url, progress, nullptr);
    if (NSStringExtension::isAudioType(path))
        return QMReAudioEntity::initWithFileUrl(url);
    if (NSStringExtension::isImageType(path))
        return QMReImageEntity::initWithFileUrl(url);
    return nullptr;
}

// The handler captures a QPointer and posts each value to the main thread. There it goes to the
// caller's progress handler first and then to the bar.
QMSourceImportController::ProgressHandler
QMSourceImportController::progressToSheet(const QPointer<QMSourceImportController> &controller)
{
    // Called on whichever thread builds the record.
    return [controller](double p) {
        dispatchAsyncMainTo(controller, [p](QMSourceImportController &sheet) {
            if (sheet.m_progress)
                sheet.m_progress(p);
            sheet.showFileProgress(p);
        });
    };
}

void QMSourceImportController::showFileProgress(double p)
{
    if (!m_progressView || m_finished)
        return;
    // Clamps the value and scales it. For example, 0.456 gives qRound(45.6) = 46, and 1.3 gives
    // 100.
    m_progressView->setValue(qRound(std::clamp(p, 0.0, 1.0) * 100.0));
}

void QMSourceImportController::showFileBegun(qint64 index, qint64 total)
{
    if (m_finished)
        return;
    showFileProgress(0.0);
    setCounter(index, total);
}

// The counter shows the files done, so the second of three kept files (index 1) shows "2/3".
void QMSourceImportController::showFileDone(qint64 index, qint64 total)
{
    if (m_finished)
        return;
    showFileProgress(1.0);
    setCounter(index + 1, total);
}

// The wrong-kind reason is recognised by its localized text. The closing list then names the
// accepted extensions once, however many files were of the wrong kind.
void QMSourceImportController::noteSkipped(const QString &path, const QString &reason)
{
    if (reason == AppSettings::GetAppLang(QStringLiteral("media_wrong_kind")))
        m_skippedWrongKind = true;
    m_skipped.append(QStringLiteral("%1, %2").arg(QFileInfo(path).fileName(), reason));
}

void QMSourceImportController::noteShortened(const QString &path, const QString &reason)
{
    m_shortened.append(QStringLiteral("%1, %2").arg(QFileInfo(path).fileName(), reason));
}

// Without skipped or shortened files the sheet just ends and false is returned. Otherwise the
// sheet stays open showing the closing list, and true tells finishImport to leave importEnded to
// the OK button.
bool QMSourceImportController::endOrSummarise()
{
    if (m_skipped.isEmpty() && m_shortened.isEmpty()) {
        endSheet();
        return false;
    }
    // The sheet stays with the closing list; its button now only closes it.
    QStringList parts{AppSettings::GetAppLang(QStringLiteral("import_summary"))
                          .replace(QStringLiteral("{0}"), QString::number(m_storedPaths.size()))
                          .replace(QStringLiteral("{1}"), QString::number(m_handedIn))};
    // In the summary, {0} is the number of stored records and {1} the number handed in. For
    // example, 5 items with 3 stored give those two numbers in that order.
    if (!m_skipped.isEmpty())
        parts.append(AppSettings::GetAppLang(QStringLiteral("import_skipped"))
                         .replace(QStringLiteral("{0}"), m_skipped.join(QStringLiteral("; "))));
    // Once for all the files of a kind it does not take: the kinds it does.
    if (m_skippedWrongKind)
        parts.append(AppSettings::GetAppLang(QStringLiteral("import_kinds_taken"))
                         .replace(QStringLiteral("{0}"), listExtensions().join(QStringLiteral(", "))));
    if (!m_shortened.isEmpty())
        parts.append(AppSettings::GetAppLang(QStringLiteral("import_shortened"))
                         .replace(QStringLiteral("{0}"), m_shortened.join(QStringLiteral("; "))));
    // The parts are joined into one plain-text string, which replaces the file name in the scroll
    // area.
    m_summary = parts.join(QStringLiteral("; "));
    ToolLog(QStringLiteral("import: %1").arg(m_summary));
    if (m_progressView)
        m_progressView->setValue(100);
    setCounter(m_total, m_total);
    if (m_fileNameField)
        m_fileNameField->setText(m_summary);
    if (m_cancelButton) {
        m_cancelButton->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
        // After the summary, importEnded is emitted only from this button, once the user has read
        // the list.
        m_cancelButton->setAction([this](QMHoverButton *) {
            endSheet();
            emit importEnded();
        });
    }
    if (m_listArea) {
        // The list is scrolled back to its start and given focus, so the keys scroll it.
        m_listArea->verticalScrollBar()->setValue(0);
        m_listArea->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// Only a successful insert adds the path to m_storedPaths and emits recordStored; a failed insert
// is not noted in the closing list.
void QMSourceImportController::saveRecord(const QMResourceEntityPtr &record)
{
    // A record marked cancelled is never stored; Cancel marks the one waiting for its hand-over.
    if (!record || record->isCanceledImport())
        return;
    if (QMDatabaseUtil::instance().insertResource(record)) {
        m_storedPaths.append(record->filePath());
        emit recordStored(record->filePath());
    }
}

// Runs at most once. A normal end (callCompletion true) calls the completion and may keep the
// sheet open for its summary. Cancel (false) closes the sheet without a completion. Both post a
// reload.
void QMSourceImportController::finishImport(bool callCompletion)
{
    if (m_finished)
        return;
    m_finished = true;
    if (callCompletion && m_completion)
        m_completion(true);
    // Cancel skips the summary, so any skips noted so far are not shown.
    const bool summarised = callCompletion && endOrSummarise();
    if (!callCompletion)
        endSheet();
    postReload();
    // A sheet that lists what it skipped ends its import when the user has read it;
    // a cancelled list import ends when its loop has stopped.
    if (!summarised && !m_endAfterLoop)
        emit importEnded();
}

// Called from the loop's Running guard after a Cancel. It emits the importEnded that finishImport
// held back while the loop was still running.
void QMSourceImportController::loopStoppedAfterCancel()
{
    if (!m_endAfterLoop)
        return;
    m_endAfterLoop = false;
    emit importEnded();
}

// The end of a single-file import. It does nothing if Cancel has already finished the import.
void QMSourceImportController::finishSingle(const QMResourceEntityPtr &record)
{
    if (m_finished)
        return;
    saveRecord(record);
    showFileDone(0, 1);
    finishImport(true);
}

// A file already in the library ends the import at once, with no sheet and no reload, and still
// reports success.
void QMSourceImportController::showForWindow_importFilePath_progressHandler_completion(
    QWidget *window, const QString &path, ProgressHandler progress, CompletionHandler completion)
{
    m_progress = std::move(progress);
    m_completion = std::move(completion);
    const QString file = pathOfItem(path);
    if (QMDatabaseUtil::instance().isSourceExistWithPath(file)) {
        m_finished = true;
        if (m_completion)
            m_completion(true);
        emit importEnded();
        return;
    }
    const bool video = NSStringExtension::isVideoType(file);
    m_total = 1;
    m_handedIn = 1;
    const QMMediaCheck::Answer checked = QMMediaCheck::check(file);
    // The sheet opens before a file is refused, so the closing list can say why.
    beginSheetModalForWindow(window);
    setCounter(0, 1);
    if (!checked.usable()) {
        // Nothing to import: the sheet says why.
        noteSkipped(file, checked.reason());
        m_finished = true;
        endOrSummarise();
        return;
    }
    // A shortened file is still imported; its reason only goes into the closing list.
    if (checked.verdict == QMMediaCheck::Verdict::Shortened)
        noteShortened(file, checked.reason());
    QPointer<QMSourceImportController> self(this);
    const QUrl url = QUrl::fromLocalFile(file);
    QMResourceEntityPtr record;
    // A video is built here on the main thread and finished on the next main-queue turn. Audio and
    // image records are finished 0.7 s later. If either is still pending when Cancel runs,
    // m_finished makes finishSingle return.
    if (video) {
        // The record reports its completion on the main thread after it is built.
        record = QMReVideoEntity::initWithFileUrl_progress_completion(url, progressToSheet(self), nullptr);
        if (record) {
            dispatchAsyncMain(this, [self, record] {
                if (self)
                    self->finishSingle(record);
            });
        }
    } else {
        record = NSStringExtension::isAudioType(file) ? QMResourceEntityPtr(QMReAudioEntity::initWithFileUrl(url))
                                                      : QMResourceEntityPtr(QMReImageEntity::initWithFileUrl(url));
        dispatchAfter(0.7, this, [self, record] {
            if (self)
                self->finishSingle(record);
        });
    }
    {
        // Recorded as current so that Cancel can mark this record, and saveRecord then refuses it.
        QMutexLocker locker(&m_state->mutex);
        m_state->current = record;
    }
    if (m_fileNameField && record)
        m_fileNameField->setText(record->fileName());
}

void QMSourceImportController::showForWindow_importFiles_progressHandler_completion(
    QWidget *window, const QList<QUrl> &urls, ProgressHandler progress, CompletionHandler completion)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    showForWindow_importFiles_progressHandler_completion(window, paths, std::move(progress), std::move(completion));
}

// List import: each item keeps its place, with a flag telling whether the filter took it. The loop
// runs on a global queue with its own copy of that list.
void QMSourceImportController::showForWindow_importFiles_progressHandler_completion(
    QWidget *window, const QStringList &items, ProgressHandler progress, CompletionHandler completion)
{
    m_progress = std::move(progress);
    m_completion = std::move(completion);
    beginSheetModalForWindow(window);
    // The counter counts the items handed in until the loop begins, then the
    // files the filter kept; the closing list names every item left out.
    m_handedIn = items.size();
    setCounter(0, m_handedIn);
    // Every item in its order; those the list import does not take are skipped in their turn.
    QList<QPair<QString, bool>> paths;
    qint64 kept = 0;
    for (const QString &item : items) {
        // Items are tested one at a time so each keeps its position. For example, ["a.mp4",
        // "b.txt", "c.wav"] gives kept = 2 if .txt is not accepted, and b.txt is skipped in its
        // turn.
        const bool taken = !filterPathArray({item}).isEmpty();
        paths.append({pathOfItem(item), taken});
        kept += taken ? 1 : 0;
    }
    m_total = kept;

    QPointer<QMSourceImportController> self(this);
    std::shared_ptr<LoopState> state = m_state;
    // Posted with no context object, so it also runs after the controller is gone; then only the
    // reload is posted, so the records already stored still show.
    auto endFromLoop = [self] {
        // Completion, sheet and reload belong to the main thread.
        dispatchAsyncMain(nullptr, [self] {
            if (self)
                self->finishImport(true);
            else
                postReload();
        });
    };
    // Skips are noted on the main thread, and any that arrive after the import finished are
    // dropped.
    auto skip = [self](const QString &path, const QString &reason) {
        dispatchAsyncMainTo(self, [path, reason](QMSourceImportController &controller) {
            if (controller.m_finished)
                return;
            controller.noteSkipped(path, reason);
        });
    };

    state->loopRunning = true;
    state->buildHook = recordBuildHook();
    dispatchGlobal([self, state, paths, kept, endFromLoop, skip] {
        // Running's destructor runs on every exit from the loop. It clears loopRunning under the
        // mutex, and after a Cancel on a live controller it tells the controller that the loop has
        // stopped.
        struct Running
        {
            LoopState *state;
            QPointer<QMSourceImportController> controller;
            ~Running()
            {
                bool afterCancel = false;
                {
                    QMutexLocker locker(&state->mutex);
                    state->loopRunning = false;
                    afterCancel = state->canceled && !state->gone;
                }
                // Cancel left the end of the import to the loop's stop.
                if (afterCancel)
                    dispatchAsyncMainTo(controller, [](QMSourceImportController &c) { c.loopStoppedAfterCancel(); });
            }
        } running{state.get(), self};
        // Counts only the files the filter kept, including those already in the library, so index
        // and kept stay on the same scale for the counter and the last-file test.
        qint64 index = -1; // among the files the filter kept
        for (const auto &[path, taken] : paths) {
            if (state->canceled)
                return;
            if (!taken) {
                skip(path, AppSettings::GetAppLang(QStringLiteral("media_wrong_kind")));
                continue;
            }
            ++index;
            // Files already in the library are skipped without showing the counter.
            if (QMDatabaseUtil::instance().isSourceExistWithPath(path)) {
                skip(path, AppSettings::GetAppLang(QStringLiteral("media_in_library")));
                continue;
            }
            dispatchAsyncMainTo(self, [index, kept](QMSourceImportController &controller) {
                controller.showFileBegun(index, kept);
            });
            const QMMediaCheck::Answer checked = QMMediaCheck::check(path);
            if (!checked.usable()) {
                skip(path, checked.reason());
                continue;
            }
            // The build hook is called with the path on the loop's thread, just before the record
            // is built.
            if (state->buildHook)
                state->buildHook(path);
            const QMResourceEntityPtr record = buildRecord(path, progressToSheet(self));
            if (!record) {
                skip(path, AppSettings::GetAppLang(QStringLiteral("media_wrong_kind")));
                continue;
            }
            // Cancel while the record was built marked the one before it: this
            // one is still handed over and stored, and the loop stops after it.
            bool cancelledWhileBuilt = false;
            {
                // Under the mutex: a deleted controller stops the loop here. The value of canceled
                // at this point decides whether this record is still handed over.
                QMutexLocker locker(&state->mutex);
                if (state->gone)
                    return;
                cancelledWhileBuilt = state->canceled;
                state->current = record;
                state->handedOver = false;
            }
            const QString name = record->fileName();
            const QString shortened = checked.verdict == QMMediaCheck::Verdict::Shortened ? checked.reason() : QString();
            dispatchAsyncMainTo(self, [name](QMSourceImportController &controller) {
                if (controller.m_fileNameField && !controller.m_finished)
                    controller.m_fileNameField->setText(name);
            });
            // A controller gone by then has woken the loop from its destructor.
            dispatchAfterTo(0.3, self, [state, record, path, shortened, index, kept](QMSourceImportController &controller) {
                {
                    // The hand-over runs on the main thread 0.3 s after the build. It first
                    // releases the waiting loop, then stores or drops the record.
                    QMutexLocker locker(&state->mutex);
                    state->handedOver = true;
                    state->condition.wakeAll();
                }
                // Import already finished: a plain Cancel (m_endAfterLoop false) or a record
                // marked by Cancel is dropped. Only the record built through the Cancel is stored.
                if (controller.m_finished) {
                    // After Cancel: only the record that was being built when it came is stored.
                    if (!controller.m_endAfterLoop || record->isCanceledImport())
                        return;
                    const qsizetype before = controller.m_storedPaths.size();
                    controller.saveRecord(record);
                    // If that record is the last kept file, the completion runs here, because the
                    // loop will not reach endFromLoop.
                    const bool last = index == kept - 1;
                    if (last && controller.m_completion)
                        controller.m_completion(true);
                    // The library shows what was stored.
                    if (last || controller.m_storedPaths.size() > before)
                        postReload();
                    return;
                }
                controller.saveRecord(record);
                if (!shortened.isEmpty())
                    controller.noteShortened(path, shortened);
                controller.showFileDone(index, kept);
            });
            QMutexLocker locker(&state->mutex);
            // The loop waits for the hand-over or the controller's deletion. A Cancel also wakes
            // it, unless the Cancel came while this record was built. For example, Cancel during
            // the build leaves cancelledWhileBuilt true, so the loop keeps waiting until the
            // record is stored.
            while (!state->handedOver && !state->gone && (cancelledWhileBuilt || !state->canceled))
                state->condition.wait(&state->mutex);
            // After any Cancel the loop stops once the current record is settled, and Running then
            // ends the import.
            if (state->canceled)
                return;
        }
        // All files were walked without a Cancel, so the import ends normally, with its summary if
        // anything was skipped.
        if (!state->canceled)
            endFromLoop();
    });
}

// Cancel marks the current record. That is the record waiting for its hand-over, or, while the
// next file builds, the previous record, which is already stored and not affected.
void QMSourceImportController::onCancelAction()
{
    {
        QMutexLocker locker(&m_state->mutex);
        if (!m_finished) {
            // The current record is the one waiting for its hand-over, or,
            // while the loop builds the next, the one before (stored already).
            m_state->canceled = true;
            // The mark makes saveRecord refuse this record, including a single-file record whose
            // finishSingle is still queued.
            if (m_state->current)
                m_state->current->cancelImport();
            // A running loop may still hand over the record it builds: the import ends when it stops.
            m_endAfterLoop = m_state->loopRunning;
        }
        // Always wakes the loop, even after the import finished, so a waiting loop re-checks its
        // condition.
        m_state->condition.wakeAll();
    }
    // Closes the sheet at once. importEnded waits for the loop's stop only if a loop was running.
    finishImport(false);
}
