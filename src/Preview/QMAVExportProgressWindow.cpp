/*
 * Runs one export and shows its progress in a small window. On wake the window copies the export
 * parameters, sets its texts and starts the exporter. That exporter is either the engine wrapped
 * in start, pause, resume, cancel, missing and stop callbacks, or whatever a registered factory
 * returns. Progress and completion come back through callbacks guarded by a QPointer, and a
 * file-level pointer marks the window whose export runs. The body stacks the progress page under
 * three white panels (result, cancel confirmation, shutdown countdown), and whichever is visible
 * picks the default and cancel buttons.
 */
#include "Preview/QMAVExportProgressWindow.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton.h"
#include "Platform/Dispatch.h"
#include "Platform/SystemServices.h"
#include "Preview/QMAVExportTools.h"
#include "Project/QMMissingMedia.h"
#include "Utils/AppSettings.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <cmath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Process-wide factory. When set, each new window takes its exporter from it instead of making the
// engine.
QMAVExportProgressWindow::ExporterFactory &exporterFactory()
{
    static QMAVExportProgressWindow::ExporterFactory factory;
    return factory;
}

// Process-wide hook, run before power-off is requested.
std::function<void()> &shutDownSaver()
{
    static std::function<void()> saver;
    return saver;
}

// Order matters: the index of the chosen text becomes m_exportType, and exportFinished switches on
// 0 for sound, 1 for the shutdown countdown and 2 for nothing.
const QStringList &finishActionKeys()
{
    static const QStringList keys{QStringLiteral("enum_finishaction_soundreminder"),
                                  QStringLiteral("enum_finishaction_shutdowncomputer"),
                                  QStringLiteral("enum_finishaction_dodothing")};
    return keys;
}

void applySecondary(QMHoverButton *button)
{
    button->setHasBorder(true);
    button->setBorderLineWith(1);
    button->setBorderColor(QColor(224, 224, 224));
    button->setBackgroundColor(QColor(252, 252, 252));
    button->setTitleColor(QColor(51, 51, 51));
    button->setBorderRadius(6);
}

void applyPrimary(QMHoverButton *button)
{
    button->setBackgroundColor(QColor(22, 108, 221));
    button->setBackgroundHoverColor(QColor(98, 163, 223));
    button->setTitleColor(Qt::white);
    button->setBorderRadius(6);
}

// Every panel takes cell (0,0) of the grid, so the panels lie over the progress page; each starts
// hidden.
QMColorView *whitePanel(QWidget *parent, QGridLayout *stack, qreal radius)
{
    auto *panel = new QMColorView(parent);
    panel->setColor(Qt::white);
    panel->setRadius(radius);
    stack->addWidget(panel, 0, 0);
    panel->hide();
    return panel;
}

// The leading stretch pushes the fixed 100×32 buttons to the right edge.
QHBoxLayout *buttonRow(std::initializer_list<QMHoverButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QMHoverButton *button : buttons) {
        button->setFixedSize(100, 32);
        row->addWidget(button);
    }
    row->setSpacing(12);
    return row;
}

// A white panel over the progress that asks: a text over two buttons, the second on the right.
struct QuestionPanel
{
    QMColorView *view = nullptr;
    QLabel *text = nullptr;
    QMHoverButton *first = nullptr;
    QMHoverButton *second = nullptr;
};

QuestionPanel questionPanel(QWidget *body, QGridLayout *stack, qreal radius)
{
    QuestionPanel panel;
    panel.view = whitePanel(body, stack, radius);
    panel.text = QMDialogLook::plainLabel(panel.view, 14);
    panel.text->setWordWrap(true);
    panel.first = loadForNib<QMHoverButton>(panel.view);
    panel.second = loadForNib<QMHoverButton>(panel.view);
    auto *layout = new QVBoxLayout(panel.view);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addWidget(panel.text);
    layout->addStretch(1);
    layout->addLayout(buttonRow({panel.first, panel.second}));
    return panel;
}

} // namespace

namespace {
// The guarded pointer reads null once the window is deleted; running() also checks that the export
// is still marked running.
QPointer<QMAVExportProgressWindow> &runningWindow()
{
    static QPointer<QMAVExportProgressWindow> window;
    return window;
}
} // namespace

QMAVExportProgressWindow *QMAVExportProgressWindow::running()
{
    QMAVExportProgressWindow *window = runningWindow();
    return window && window->isExportRunning() ? window : nullptr;
}

void QMAVExportProgressWindow::setExporterFactory(ExporterFactory factory)
{
    exporterFactory() = std::move(factory);
}

QMAVExportProgressWindow::QMAVExportProgressWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
    // A registered factory is handed this window. Without one, the window owns the engine, and
    // each callback holds a QPointer to it, so a call made after the engine is deleted does
    // nothing.
    if (exporterFactory()) {
        m_exporter = exporterFactory()(this);
    } else {
        m_export = new QMAssetExport(this);
        QPointer<QMAssetExport> engine = m_export;
        m_exporter.start = [engine](const QString &path, const QString &solution, QMAssetExport::ProgressHandler progress,
                                    QMAssetExport::Completion completion) {
            if (engine)
                engine->asyncExportWithOutputPath_videoSolution_withWaterMark_progressHandler_completion(
                    path, solution, false, std::move(progress), std::move(completion));
        };
        m_exporter.pause = [engine] { if (engine) engine->pauseExport(); };
        m_exporter.resume = [engine] { if (engine) engine->resumeExport(); };
        m_exporter.cancel = [engine] { if (engine) engine->cancelExport(); };
        m_exporter.missing = [engine] { return engine ? engine->missingFiles() : QStringList(); };
        // The engine's exporter joins its threads when it goes; its writer removes the partial file.
        m_exporter.stop = [this] {
            delete m_export;
            m_export = nullptr;
        };
    }
    // Every way the window ends ends the export and the countdown.
    connect(this, &QMBaseWindow::windowClosed, this, &QMAVExportProgressWindow::windowDidClose);
}

QMAVExportProgressWindow *QMAVExportProgressWindow::showProgressWindow(QWidget *supView)
{
    // The window is opened at the fixed kSize, and the zoom button is hidden when present.
    auto *window = windowWithSupView_withFram_withMaskColor<QMAVExportProgressWindow>(
        supView, QRectF(QPointF(), kSize), defaultMaskColor());
    if (window && window->zoomButton())
        window->zoomButton()->hide();
    return window;
}

void QMAVExportProgressWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    QMColorView *body = QMDialogLook::addBody(this, QString());
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);

    auto *progress = new QWidget(body);
    stack->addWidget(progress, 0, 0);
    m_titleField = QMDialogLook::plainLabel(progress, 14);
    m_progressView = new QProgressBar(progress);
    // Tenths of a percent: progress 0.375 stands at 37.5.
    m_progressView->setRange(0, 1000);
    m_progressView->setTextVisible(false);
    // The format keeps the percent with one decimal even though the bar hides its text.
    m_progressView->setFormat(QStringLiteral("0.0"));
    m_progressView->setFixedHeight(8);
    m_exportCompleteField = QMDialogLook::plainLabel(progress, 13);
    m_completedBox = loadForNib<QMComboBox>(progress);
    m_completedBox->setFixedSize(200, 30);
    m_cancelBtn = loadForNib<QMHoverButton>(progress);
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->setContentsMargins(30, 24, 30, 24);
    progressLayout->setSpacing(14);
    progressLayout->addWidget(m_titleField);
    progressLayout->addWidget(m_progressView);
    auto *finish = new QHBoxLayout;
    finish->addWidget(m_exportCompleteField);
    finish->addWidget(m_completedBox);
    finish->addStretch(1);
    progressLayout->addLayout(finish);
    progressLayout->addStretch(1);
    progressLayout->addLayout(buttonRow({m_cancelBtn}));

    // Result, confirmation and countdown, in this order: the countdown lies on top.
    m_successView = whitePanel(body, stack, 6);
    m_successImageView = new QLabel(m_successView);
    m_successImageView->setFixedSize(48, 48);
    m_successImageView->setAlignment(Qt::AlignCenter);
    m_successField = QMDialogLook::plainLabel(m_successView, 14);
    m_successField->setWordWrap(true);
    m_successOKBtn = loadForNib<QMHoverButton>(m_successView);
    auto *result = new QVBoxLayout(m_successView);
    result->setContentsMargins(30, 24, 30, 24);
    auto *resultLine = new QHBoxLayout;
    resultLine->addWidget(m_successImageView);
    resultLine->addWidget(m_successField, 1);
    result->addLayout(resultLine);
    result->addStretch(1);
    result->addLayout(buttonRow({m_successOKBtn}));

    const QuestionPanel confirm = questionPanel(body, stack, 6);
    m_cancelView = confirm.view;
    m_giveupField = confirm.text;
    m_cancelNoBtn = confirm.first;
    m_cancelConfirmBtn = confirm.second;

    const QuestionPanel countdown = questionPanel(body, stack, 0);
    m_shutDownView = countdown.view;
    m_countDownLabel = countdown.text;
    m_shutDownCancel = countdown.first;
    m_shutDownSure = countdown.second;
    // Raising in this order puts the countdown over the confirmation, and the confirmation over
    // the result; defaultButton and cancelButton check the panels in the same order.
    m_successView->raise();
    m_cancelView->raise();
    m_shutDownView->raise();

    m_cancelBtn->setAction([this](QMHoverButton *) { onCancelAction(); });
    m_cancelConfirmBtn->setAction([this](QMHoverButton *) { onConfirmCancel(); });
    m_cancelNoBtn->setAction([this](QMHoverButton *) { onNoCancelAction(); });
    m_successOKBtn->setAction([this](QMHoverButton *) { onSuccessOKAction(); });
    m_shutDownSure->setAction([this](QMHoverButton *) { actionForSureShutDown(); });
    m_shutDownCancel->setAction([this](QMHoverButton *) { actionForCancelShutDown(); });
    closeButton()->setAction([this](QMHoverButton *) { winButtonActionForClose(); });
}

void QMAVExportProgressWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    // The parameter is copied from the shared tools once, and setupUI and excuteExport both read
    // this copy.
    m_parameter = QMAVExportTools::tools().parameter();
    setupUI();
    // The export starts as soon as the window wakes.
    excuteExport();
    // After 0.2 s on the dispatch clock, a window that is still up but not the key window moves
    // focus to its first field.
    dispatchAfter(0.2, this, [this] {
        if (!isDismissed() && !isKeyWindow())
            focusFirstField();
    });
}

void QMAVExportProgressWindow::setupUI()
{
    setTitle(AppSettings::GetAppLang(QStringLiteral("exporting")));
    for (QMHoverButton *button : {m_cancelBtn, m_cancelNoBtn}) {
        applySecondary(button);
        button->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    }
    for (QMHoverButton *button : {m_shutDownCancel, m_shutDownSure, m_cancelConfirmBtn, m_successOKBtn})
        applyPrimary(button);
    m_shutDownCancel->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    m_shutDownSure->setTitle(AppSettings::GetAppLang(QStringLiteral("yes")));
    m_cancelConfirmBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("yes")));
    m_successOKBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));

    QStringList actions;
    for (const QString &key : finishActionKeys())
        actions.append(AppSettings::GetAppLang(key));
    m_completedBox->setSuperWindow(this);
    m_completedBox->setArrowImageName(QStringLiteral("arrowList"));
    m_completedBox->setHoverArrowImageName(QStringLiteral("arrowListHover"));
    m_completedBox->setNormalBorderColor(QColor(51, 51, 51));
    m_completedBox->setHoverBorderColor(QColor(95, 162, 226));
    m_completedBox->setTitleColor(QColor(85, 102, 118));
    m_completedBox->setTitleFont(QMDialogLook::systemFont(14));
    m_completedBox->setTitle(actions.value(0));
    m_completedBox->setTextList(actions);
    // Stores the index of the chosen text in the translated list. A text that is not in the list
    // gives -1, which the switch in exportFinished ignores.
    m_completedBox->setSelectedBlock([this, actions](const QString &text, const QString &) {
        m_exportType = int(actions.indexOf(text));
    });

    const QMAVExportParameter &parameter = m_parameter;
    m_exportCompleteField->setText(AppSettings::GetAppLang(QStringLiteral("export_finish_action")));
    // The title joins the file name with the extension the tools derive from the parameter.
    m_titleField->setText(QStringLiteral("%1.%2").arg(parameter.fileName(), QMAVExportTools::outputExtension(parameter)));
    m_successField->setText(AppSettings::GetAppLang(QStringLiteral("export_successful")));
    m_giveupField->setText(AppSettings::GetAppLang(QStringLiteral("export_cancel_confirm")));
}

void QMAVExportProgressWindow::excuteExport()
{
    const QMAVExportParameter &parameter = m_parameter;
    m_outputFilePath = QMAVExportTools::outputFilePath(parameter);
    QPointer<QMAVExportProgressWindow> self = this;
    // Both callbacks hold a QPointer, so an engine call that comes after the window is gone
    // reaches nothing.
    QMAssetExport::ProgressHandler progress = [self](double value) {
        if (self)
            self->showProgress(value);
    };
    QMAssetExport::Completion completion = [self](const std::optional<QMAssetExport::Error> &error) {
        if (self)
            self->exportFinished(error);
    };
    if (!QMAVExportTools::isPlainFileName(parameter.fileName())) {
        // A name that would lead elsewhere is never handed to the writer.
        dispatchAsyncMain(this, [completion] {
            completion(QMAssetExport::Error{QMAssetExport::ErrorCode::InvalidPath, QStringLiteral("Not a file name")});
        });
        return;
    }
    // With no start callback nothing runs, and the window stays on its progress page.
    if (!m_exporter.start)
        return;
    // Marked running before start, so a completion that arrives during start still finds m_running
    // set and ends it.
    m_running = true;
    runningWindow() = this;
    QMAVExportTools::noteExportStarted(m_outputFilePath);
    m_exporter.start(m_outputFilePath, parameter.solution(), std::move(progress), std::move(completion));
}

void QMAVExportProgressWindow::showProgress(double progress)
{
    // Non-finite input shows 0. Otherwise the value is clamped to 0–100 and stored in tenths:
    // 0.3756 gives 37.56, stored as 376 and shown as "37.6".
    const double percent = std::isfinite(progress) ? std::clamp(progress * 100.0, 0.0, 100.0) : 0.0;
    m_progressView->setValue(int(std::lround(percent * 10.0)));
    m_progressView->setFormat(QString::number(m_progressView->value() / 10.0, 'f', 1));
}

void QMAVExportProgressWindow::exportEnded()
{
    // Only the first call does anything: it clears running, unregisters this window if it is the
    // registered one, and notes the end once.
    if (!m_running)
        return;
    m_running = false;
    if (runningWindow() == this)
        runningWindow() = nullptr;
    QMAVExportTools::noteExportEnded(m_outputFilePath);
}

void QMAVExportProgressWindow::stopExport()
{
    // Stop, which deletes the engine, is preferred over cancel; cancel is used only when no stop
    // is set.
    if (m_running) {
        if (m_exporter.stop)
            m_exporter.stop();
        else if (m_exporter.cancel)
            m_exporter.cancel();
        // A writer that is gone leaves nothing of its file behind.
        QMAVExportTools::removePartialFilesOf(m_outputFilePath);
        exportEnded();
    }
    if (!isDismissed())
        dismissWindow();
}

void QMAVExportProgressWindow::exportFinished(const std::optional<QMAssetExport::Error> &error)
{
    // Ended first, so the running mark clears even when the window has already been dismissed.
    exportEnded();
    if (error)
        // A failed export keeps nothing of its file.
        QMAVExportTools::removePartialFilesOf(m_outputFilePath);
    // A dismissed window shows nothing more, but the cleanup above has already run.
    if (isDismissed())
        return;
    if (error) {
        setResultIcon(QStringLiteral("iconAlert2"));
        m_successField->setText(AppSettings::GetAppLang(QStringLiteral("export_failed")));
        m_successView->show();
        focusShownQuestion();
        return;
    }
    m_progressView->setValue(100);
    // Clips whose files were gone are black and silent in the file: the result says which.
    const QStringList missing = m_exporter.missing ? m_exporter.missing() : QStringList();
    setResultIcon(missing.isEmpty() ? QStringLiteral("iconOK") : QStringLiteral("iconAlert2"));
    m_successField->setText(missing.isEmpty() ? AppSettings::GetAppLang(QStringLiteral("export_successful"))
                                              : QMMissingMedia::exportDoneNotice(missing));
    // Kept so the countdown text can repeat the missing-media notice that the countdown panel
    // covers.
    m_missingNotice = missing.isEmpty() ? QString() : m_successField->text();
    switch (m_exportType) {
    case 0:
        m_successView->show();
        AppSettings::playAudio();
        break;
    case 1:
        setTitle(AppSettings::GetAppLang(QStringLiteral("export_successful")));
        // Set before the panel shows, so the first text reads the full count; startTmer sets it
        // again.
        m_timeCount = kCountdownSeconds;
        showCountdownText();
        m_shutDownView->show();
        startTmer();
        break;
    case 2:
        m_successView->show();
        break;
    default:
        break;
    }
    // Focuses the shown panel's cancel answer; for the countdown that is its Cancel, so a key
    // press does not confirm the shutdown.
    focusShownQuestion();
}

void QMAVExportProgressWindow::setResultIcon(const QString &name)
{
    m_successImageName = name;
    const QImage image = ResourceFolder::imageNamed(name);
    // A missing image clears the pixmap; otherwise the image is scaled to the 48×48 label with its
    // aspect kept.
    m_successImageView->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image).scaled(
        m_successImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void QMAVExportProgressWindow::showCountdownText()
{
    QString text = AppSettings::GetAppLang(QStringLiteral("export_shutdown_text"));
    // Every "{0}" in the translated text becomes the seconds left.
    text.replace(QStringLiteral("{0}"), QString::number(m_timeCount));
    // The countdown covers the result: what the file lacks is said above it.
    m_countDownLabel->setText(m_missingNotice.isEmpty() ? text : m_missingNotice + QLatin1Char('\n') + text);
}

bool QMAVExportProgressWindow::isCountingDown() const
{
    return m_timer && m_timer->isActive();
}

void QMAVExportProgressWindow::startTmer()
{
    invaliTimer();
    m_timer = new QTimer(this);
    // One-second ticks, on the dispatch time scale.
    m_timer->setInterval(dispatchScaledMilliseconds(1.0));
    connect(m_timer, &QTimer::timeout, this, &QMAVExportProgressWindow::updataTime);
    m_timeCount = kCountdownSeconds;
    m_timer->start();
}

void QMAVExportProgressWindow::updataTime()
{
    // Counts down from kCountdownSeconds. Once the count falls below 1, the timer is dropped
    // before power-off is requested, so it cannot fire again.
    m_timeCount -= 1;
    showCountdownText();
    if (m_timeCount < 1) {
        invaliTimer();
        requestShutDown();
    }
}

void QMAVExportProgressWindow::invaliTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // deleteLater is used because this can run from inside the timer's own timeout, through
    // updataTime.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void QMAVExportProgressWindow::setShutDownSaver(std::function<void()> saver)
{
    shutDownSaver() = std::move(saver);
}

void QMAVExportProgressWindow::requestShutDown()
{
    // The project session keeps the project, as for the end of a desktop session.
    if (shutDownSaver())
        shutDownSaver()();
    SystemServices::instance().requestPowerOff();
}

void QMAVExportProgressWindow::actionForSureShutDown()
{
    invaliTimer();
    requestShutDown();
    dismissWindow();
}

void QMAVExportProgressWindow::actionForCancelShutDown()
{
    invaliTimer();
    dismissWindow();
}

void QMAVExportProgressWindow::focusShownQuestion()
{
    // The view shown last lies over the others: its safe answer takes the keyboard.
    if (QAbstractButton *answer = cancelButton(); answer && isKeyWindow())
        answer->setFocus(Qt::OtherFocusReason);
}

QAbstractButton *QMAVExportProgressWindow::defaultButton() const
{
    // The countdown's default is to stay up: Return never shuts the machine down.
    if (m_shutDownView && m_shutDownView->isVisible())
        return m_shutDownCancel;
    if (m_cancelView && m_cancelView->isVisible())
        return m_cancelConfirmBtn;
    if (m_successView && m_successView->isVisible())
        return m_successOKBtn;
    return nullptr;
}

QAbstractButton *QMAVExportProgressWindow::cancelButton() const
{
    // Checked in the stacking order set in buildInterface; with no panel showing, the progress
    // page's Cancel is the answer.
    if (m_shutDownView && m_shutDownView->isVisible())
        return m_shutDownCancel;
    if (m_cancelView && m_cancelView->isVisible())
        return m_cancelNoBtn;
    if (m_successView && m_successView->isVisible())
        return m_successOKBtn;
    return m_cancelBtn;
}

void QMAVExportProgressWindow::onSuccessOKAction()
{
    dismissWindow();
}

void QMAVExportProgressWindow::onCancelAction()
{
    // The export pauses while the confirmation is up: No resumes it, Yes cancels it.
    m_cancelView->show();
    focusShownQuestion();
    if (m_exporter.pause)
        m_exporter.pause();
}

void QMAVExportProgressWindow::onConfirmCancel()
{
    if (m_exporter.cancel)
        m_exporter.cancel();
    dismissWindow();
}

void QMAVExportProgressWindow::onNoCancelAction()
{
    m_cancelView->hide();
    focusFirstField();
    if (m_exporter.resume)
        m_exporter.resume();
}

void QMAVExportProgressWindow::winButtonActionForClose()
{
    // A long export is not lost to a stray click: while it runs the close
    // box asks first, as Cancel does.
    if (m_running && !isDismissed()) {
        // Only opens the confirmation when it is not already showing, so repeated clicks change
        // nothing.
        if (m_cancelView->isHidden())
            onCancelAction();
        return;
    }
    if (!isDismissed())
        close(); // windowClosed: windowDidClose() cancels and stops the countdown
}

void QMAVExportProgressWindow::windowDidClose()
{
    // Every close stops the countdown, so a closed window no longer requests power-off; cancel is
    // called even when no export runs.
    invaliTimer();
    if (m_exporter.cancel)
        m_exporter.cancel();
}
