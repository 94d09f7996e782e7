#pragma once

#include "Engine/AVEditor/QMAssetExport.h"
#include "Preview/QMAVExportParameter.h"
#include "Controls/QMBaseWindow.h"

#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMColorView;
class QMComboBox;
class QMHoverButton;
class QProgressBar;
class QTimer;

/**
 * @brief The export progress window: renders the project to the file the
 * export record names, shows the progress, pauses while the user confirms a
 * cancel, reports success or failure, then runs the chosen finish action
 * (sound, shut-down after a 60-second countdown, nothing).
 *
 * The export starts while the window is loaded, from its own copy of the
 * shared export record (a later dialog cannot change what it writes). One
 * export runs at a time: running() names its window until it completes, and
 * stopExport() ends it at once (a quit the user agreed to, a logout). The file
 * it writes is noted in the settings until it completes, so that a partial
 * file left by a killed program is removed at the next start
 * (QMAVExportTools::removeLeftoversOfEarlierRuns). The title bar's close box
 * asks before it stops a running export, as Cancel does; closing the window
 * cancels the export and stops a running countdown, so the machine is never
 * shut down by a window nobody sees. A finished file that holds clips whose
 * media files were missing is reported with those files by name, not as a
 * plain success. Before the shut-down is asked
 * for, the project is auto-saved and the application allowed to quit; the
 * request itself goes through SystemServices.
 */
class QMAVExportProgressWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{540, 270};
    static constexpr int kCountdownSeconds = 60;

    /** @brief The exporter's operations the window uses; the engine's QMAssetExport unless a test installs others. */
    struct Exporter
    {
        std::function<void(const QString &path, const QString &solution, QMAssetExport::ProgressHandler,
                           QMAssetExport::Completion)>
            start;
        std::function<void()> pause;
        std::function<void()> resume;
        std::function<void()> cancel;
        /** Ends the export now and returns once its partial file is gone; cancel when not given. */
        std::function<void()> stop;
        /** The media files the finished export did without (QMAssetExport::missingFiles); none when not given. */
        std::function<QStringList()> missing;
    };
    using ExporterFactory = std::function<Exporter(QObject *owner)>;
    /** @brief Tests: makes the exporter of every window loaded from now on; null restores the engine's. */
    static void setExporterFactory(ExporterFactory factory);
    /**
     * @brief What keeps the open project before the machine is shut down
     * after an export: the shell's project session saves it (installed at
     * launch). Without one nothing is saved here.
     */
    static void setShutDownSaver(std::function<void()> saver);

    explicit QMAVExportProgressWindow(QWidget *parent = nullptr);

    /** @brief The window whose export is running; null when none is. */
    static QMAVExportProgressWindow *running();
    /** @brief True while this window's export runs (started, not completed). */
    bool isExportRunning() const { return m_running; }
    /** @brief Ends the running export at once, its partial file removed, and closes the window. */
    void stopExport();
    /** @brief The settings this export writes with (copied when the window loads). */
    const QMAVExportParameter &parameter() const { return m_parameter; }

    /** @brief Shows the window over the window of @p supView (zoom button hidden); the export starts at once. */
    static QMAVExportProgressWindow *showProgressWindow(QWidget *supView);

    bool canBecomeMainWindow() const { return true; }
    bool canBecomeKeyWindow() const override { return true; }

    /** @brief Return: Yes of the stop question, OK of the result, Cancel of the countdown; none while exporting. */
    QAbstractButton *defaultButton() const override;
    /** @brief Esc: No of the stop question, OK of the result, Cancel of the countdown, else Cancel (which asks). */
    QAbstractButton *cancelButton() const override;

    void setupUI();
    void excuteExport();
    void startTmer();
    void updataTime();
    void invaliTimer();
    void actionForSureShutDown();
    void actionForCancelShutDown();
    void onSuccessOKAction();
    void onCancelAction();
    void onConfirmCancel();
    void onNoCancelAction();
    /**
     * @brief The title bar's close: while the export runs it asks to stop, as
     * Cancel does; otherwise the window closes, the export is cancelled and a
     * countdown stops.
     */
    void winButtonActionForClose();

    /** @brief The engine's exporter; null while a test exporter is installed. */
    QMAssetExport *exporter() const { return m_export; }

    /** @brief Index of the chosen finish action (0 sound, 1 shut down, 2 nothing). */
    int exportType() const { return m_exportType; }
    void setExportType(int exportType) { m_exportType = exportType; }
    int timeCount() const { return m_timeCount; }
    bool isCountingDown() const;
    /** @brief The file being written. */
    QString outputFilePath() const { return m_outputFilePath; }

    QLabel *titleField() const { return m_titleField; }
    /** @brief The bar: tenths of a percent (0 to 1000); its text the percent with one decimal ("37.5"). */
    QProgressBar *progressView() const { return m_progressView; }
    QLabel *exportCompleteField() const { return m_exportCompleteField; }
    QMComboBox *completedBox() const { return m_completedBox; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }
    QMColorView *shutDownView() const { return m_shutDownView; }
    QLabel *countDownLabel() const { return m_countDownLabel; }
    QMHoverButton *shutDownCancel() const { return m_shutDownCancel; }
    QMHoverButton *shutDownSure() const { return m_shutDownSure; }
    QMColorView *successView() const { return m_successView; }
    QMColorView *cancelView() const { return m_cancelView; }
    QMHoverButton *cancelConfirmBtn() const { return m_cancelConfirmBtn; }
    QMHoverButton *cancelNoBtn() const { return m_cancelNoBtn; }
    QMHoverButton *successOKBtn() const { return m_successOKBtn; }
    QLabel *successField() const { return m_successField; }
    QLabel *giveupField() const { return m_giveupField; }
    QLabel *successImageView() const { return m_successImageView; }
    /** @brief The icon name the result view shows ("iconOK", "iconAlert2"). */
    QString successImageName() const { return m_successImageName; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    void exportFinished(const std::optional<QMAssetExport::Error> &error);
    void setResultIcon(const QString &name);
    void showCountdownText();
    void requestShutDown();
    /** @brief The export is over (completed or stopped): no longer running, no longer noted. */
    void exportEnded();
    /** @brief The bar at @p progress (0 to 1) of the export. */
    void showProgress(double progress);
    void focusShownQuestion();
    /** @brief However the window closed: the exporter is cancelled and a countdown stops. */
    void windowDidClose();

    QLabel *m_titleField = nullptr;
    QProgressBar *m_progressView = nullptr;
    QLabel *m_exportCompleteField = nullptr;
    QMComboBox *m_completedBox = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    QMColorView *m_shutDownView = nullptr;
    QLabel *m_countDownLabel = nullptr;
    QMHoverButton *m_shutDownCancel = nullptr;
    QMHoverButton *m_shutDownSure = nullptr;
    QMColorView *m_successView = nullptr;
    QMColorView *m_cancelView = nullptr;
    QMHoverButton *m_cancelConfirmBtn = nullptr;
    QMHoverButton *m_cancelNoBtn = nullptr;
    QMHoverButton *m_successOKBtn = nullptr;
    QLabel *m_successField = nullptr;
    QLabel *m_giveupField = nullptr;
    QLabel *m_successImageView = nullptr;
    QString m_successImageName;

    QMAssetExport *m_export = nullptr;
    Exporter m_exporter;
    int m_exportType = 0;
    QTimer *m_timer = nullptr;
    int m_timeCount = 0;
    QString m_outputFilePath;
    QMAVExportParameter m_parameter;
    bool m_running = false;
    QString m_missingNotice;   ///< the result's text when the file lacks media, else empty
};
