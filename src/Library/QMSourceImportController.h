#pragma once

#include "Model/QMResourceEntity.h"
#include "Controls/QMBaseSheetController.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QScrollArea;
class QMHoverButton;

/**
 * @brief The import sheet: turns media files into library records, with a
 * progress bar, a counter of files done out of the total, the current file
 * name and Cancel.
 *
 * One controller serves one import. A single file is built on the main
 * thread. A list is filtered by extension and worked through on the thread
 * pool one file at a time: the loop builds a record, hands it to the main
 * thread, which stores it 0.3 s later, and waits for that hand-over before it
 * goes on, so at most one record is in flight. Every file is checked first
 * (QMMediaCheck): files already in the library, of a kind the library does
 * not take, or that cannot be read as media are skipped, and a clip whose
 * data ends early is kept as long as it can be read. The counter and the bar
 * count every file handed in. When anything was skipped or shortened the
 * sheet stays at the end and lists each file with its reason until OK (the
 * sheet keeps its one size; the list scrolls, from its first line); it
 * ends by itself otherwise. Return and Enter press that OK; Esc presses the
 * sheet's button (Cancel while importing, OK at the end). At the end, or on Cancel, "NotificationReloadResource" is
 * posted once; the completion runs once with true when the last file has been
 * dealt with. Completion, reload post and every change of the sheet run on
 * the main thread. Cancel while a record waits for its hand-over keeps it
 * from being stored; Cancel while the loop still builds a record lets that
 * record be stored at its hand-over (the library reloads then), and the loop
 * stops after it. importEnded() is emitted once when the import is over: for
 * a sheet that lists what it skipped, when the user closes it; after Cancel,
 * when the loop has stopped.
 */
class QMSourceImportController : public QMBaseSheetController
{
    Q_OBJECT
public:
    using ProgressHandler = std::function<void(double)>;
    using CompletionHandler = std::function<void(bool)>;
    /** @brief Called on the loop's thread with the path of each record of a list just before it is built. */
    using RecordBuildHook = std::function<void(const QString &path)>;

    /** @brief Tests: a hook the list imports started from now on call (they hold the loop there). */
    static void setRecordBuildHook(RecordBuildHook hook);

    explicit QMSourceImportController(QObject *parent = nullptr);
    ~QMSourceImportController() override;

    /** @brief Imports the one file at @p path, with the sheet on @p window. */
    void showForWindow_importFilePath_progressHandler_completion(QWidget *window, const QString &path,
                                                                 ProgressHandler progress,
                                                                 CompletionHandler completion);
    /** @brief Imports the files of @p paths (local paths or file URLs as text), with the sheet on @p window. */
    void showForWindow_importFiles_progressHandler_completion(QWidget *window, const QStringList &paths,
                                                              ProgressHandler progress, CompletionHandler completion);
    /** @brief The same for file URLs. */
    void showForWindow_importFiles_progressHandler_completion(QWidget *window, const QList<QUrl> &urls,
                                                              ProgressHandler progress, CompletionHandler completion);

    /** @brief Cancel: nothing more is stored, the sheet ends, the library reloads. */
    void onCancelAction();

    /** @brief The items of @p paths whose lower-cased extension the list import takes, in their order. */
    static QStringList filterPathArray(const QStringList &paths);
    /** @brief The extensions the list import takes: every kind of the library (NSStringExtension::mediaExtensions). */
    static QStringList listExtensions();

    bool isCanceled() const;
    /** @brief True once the import is over (ended, cancelled or refused). */
    bool isFinished() const { return m_finished; }
    /** @brief The paths this import stored, in the order stored. */
    QStringList storedPaths() const { return m_storedPaths; }
    QString counterText() const;
    QString fileNameText() const;
    int progressValue() const;

    /** @brief The sheet's closing words: the count and what was skipped or shortened, and why; empty before the end. */
    QString summaryText() const { return m_summary; }
    /** @brief The files skipped so far, each "name, reason". */
    QStringList skippedFiles() const { return m_skipped; }
    /** @brief The sheet's button: Cancel while it imports, OK on the closing list. */
    QMHoverButton *cancelButton() const;
    /** @brief The area that shows the file being read and then the closing list; it scrolls. */
    QScrollArea *listArea() const { return m_listArea; }

    /** @brief The sheet's one size, whatever its list holds. */
    static constexpr int kSheetWidth = 420;
    static constexpr int kSheetHeight = 260;

    /** @brief True while the list import's background loop still runs. */
    bool isLoopRunning() const;

signals:
    void importEnded();
    /** @brief A record was stored in the library. */
    void recordStored(const QString &path);
    /** @brief The counter now shows @p done of @p total (the bar is set before it). */
    void counterShown(qint64 done, qint64 total);

protected:
    QDialog *makeWindow() override;
    /** @brief OK of the closing list; nothing while importing (Return never cancels). */
    QAbstractButton *sheetDefaultButton() const override;
    /** @brief Cancel while importing, OK of the closing list. */
    QAbstractButton *sheetCancelButton() const override;

private:
    struct LoopState;
    void saveRecord(const QMResourceEntityPtr &record);
    void finishImport(bool callCompletion);
    /** @brief The loop stopped after Cancel: the import is over. */
    void loopStoppedAfterCancel();
    /** @brief The single file's record is ready: stored, the sheet full, the import over. */
    void finishSingle(const QMResourceEntityPtr &record);
    void setCounter(qint64 done, qint64 total);
    /** @brief The file at @p index of @p total is begun (bar 0) or dealt with (bar 100, counter one on). */
    void showFileBegun(qint64 index, qint64 total);
    void showFileDone(qint64 index, qint64 total);
    /** @brief A file handed in is not imported, for @p reason. */
    void noteSkipped(const QString &path, const QString &reason);
    void noteShortened(const QString &path, const QString &reason);
    /** @brief The bar for the file being read, @p p of it done: each file fills the bar by itself. */
    void showFileProgress(double p);
    /** @brief Ends the sheet, or leaves it with the closing list when there is one (true then). */
    bool endOrSummarise();
    static QMResourceEntityPtr buildRecord(const QString &path, const std::function<void(double)> &progress);
    /** @brief A progress handler for a record being built, from any thread, that moves this sheet's bar. */
    static ProgressHandler progressToSheet(const QPointer<QMSourceImportController> &controller);

    std::shared_ptr<LoopState> m_state;
    ProgressHandler m_progress;
    CompletionHandler m_completion;
    QPointer<QLabel> m_titleField;
    QPointer<QLabel> m_countField;
    QPointer<QLabel> m_fileNameField;
    QPointer<QProgressBar> m_progressView;
    QPointer<QScrollArea> m_listArea;
    QPointer<QMHoverButton> m_cancelButton;
    QStringList m_storedPaths;
    QStringList m_skipped;
    QStringList m_shortened;
    QString m_summary;
    bool m_skippedWrongKind = false;
    /** @brief The files the counter counts: the one file, or those the list's filter kept. */
    qint64 m_total = 0;
    /** @brief The files handed in, which the closing list counts. */
    qint64 m_handedIn = 0;
    bool m_finished = false;
    /** @brief Cancel came while the loop ran: importEnded waits for the loop to stop. */
    bool m_endAfterLoop = false;
};
