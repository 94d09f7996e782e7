#include "Shell/QMProjectSession.h"

#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/Widgets/QMWhenShown.h"
#include "Platform/Dispatch.h"
#include "Shell/QMShellHost.h"
#include "Timeline/Project/QMMissingMedia.h"
#include "Timeline/Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ToolLog.h"

#include <QFileInfo>
#include <QWidget>

namespace {

const QString kProjectExtension = QStringLiteral("ve");

QMTrackManager &manager()
{
    return QMTrackManager::trackManager();
}

// The question before the project is replaced by the file at @p url, or by a new project of @p ratio.
QMShellPrompts::SaveChangesRequest replacingRequest(const QString &url, int ratio = -1)
{
    QMShellPrompts::SaveChangesRequest request;
    request.openNewProject = true;
    request.openNewUrl = url;
    request.preViewRatio = ratio;
    return request;
}

std::shared_ptr<QMProjectFile::Contents> readProject(const QString &path)
{
    std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path);
    if (!contents)
        return nullptr;
    return std::make_shared<QMProjectFile::Contents>(std::move(*contents));
}

} // namespace

QMProjectSession::QMProjectSession(QMShellHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

QMProjectSession::~QMProjectSession() = default;

QString QMProjectSession::openFailedText(const QString &path)
{
    QString text = AppSettings::GetAppLang("project_open_failed");
    return text.replace(QStringLiteral("{0}"), QFileInfo(path).fileName());
}

QString QMProjectSession::saveFailedText()
{
    return AppSettings::GetAppLang("project_save_failed");
}

QString QMProjectSession::currentTitle()
{
    const QString file = manager().currentFileName();
    return file.isEmpty() ? AppSettings::GetAppLang("untitled") : NSStringExtension::fileName(file);
}

QWidget *QMProjectSession::editorWindow() const
{
    return m_host ? m_host->editorWindow() : nullptr;
}

QWidget *QMProjectSession::showEditorWindow()
{
    return m_host ? m_host->showEditorWindow() : nullptr;
}

void QMProjectSession::showMessage(const QString &text)
{
    QMShellPrompts::instance().showMessage(editorWindow(), text);
}

// ---- Opening --------------------------------------------------------------------------------

bool QMProjectSession::openProjectFile(const QString &path, std::shared_ptr<QMProjectFile::Contents> decoded)
{
    std::optional<QMProjectFile::Contents> contents;
    if (decoded && QMProjectFile::isUnchangedSinceRead(path, *decoded)) {
        contents = std::move(*decoded);
        decoded->stamp.reset(); // used up: a second use reads the file
    } else {
        contents = QMProjectFile::read(path);
    }
    if (!contents) {
        showMessage(openFailedText(path));
        return false;
    }
    showEditorWindow();
    if (!manager().openFile(path, std::move(contents))) {
        showMessage(openFailedText(path));
        return false;
    }
    emit titleChanged(currentTitle());
    tellMissingMedia();
    return true;
}

void QMProjectSession::tellMissingMedia()
{
    // Said once, at the open; the clips stay as they are, so the project
    // plays and saves as before and shows again when the files come back.
    const QStringList missing = QMMissingMedia::missingFiles(manager().tracklists());
    if (missing.isEmpty())
        return;
    ToolLog(QStringLiteral("project media missing: %1").arg(missing.join(QStringLiteral(", "))));
    showMessage(QMMissingMedia::openNotice(missing));
}

void QMProjectSession::openChosenProject(const QString &path, bool fromRecentList)
{
    if (fromRecentList && forgetMissingRecentProject(path))
        return;
    // Read once, completely, here; the open takes this project unless the file changes in between.
    std::shared_ptr<QMProjectFile::Contents> decoded = readProject(path);
    if (!decoded) {
        showMessage(openFailedText(path));
        return;
    }
    if (!editorWindow()) {
        // From the start window: it hands over first, and the recovery
        // question of an earlier run comes before the chosen file.
        showEditorWindow();
        if (!AppSettings::defoultSaveWork().isEmpty())
            askRecoveryQuestion(path, std::move(decoded));
        else
            openProjectFile(path, std::move(decoded));
        return;
    }
    if (projectNeedsSaveQuestion()) {
        askSaveChanges(replacingRequest(path));
        return;
    }
    openProjectFile(path, std::move(decoded));
}

bool QMProjectSession::openRequest(const QString &path)
{
    std::shared_ptr<QMProjectFile::Contents> decoded = readProject(path);
    QMShellDecisions::OpenRequestInput input;
    input.fileUsable = decoded != nullptr;
    input.hasRecoveryPointer = !AppSettings::defoultSaveWork().isEmpty();
    input.recoveryQuestionShown = recoveryQuestionShown();
    input.projectChange = manager().projectChange();

    switch (QMShellDecisions::openRequestAction(input)) {
    case QMShellDecisions::OpenRequestAction::ShowOpenFailed:
        showMessage(openFailedText(path));
        break;
    case QMShellDecisions::OpenRequestAction::AskRecovery:
        manager().setCanQuit(true);
        askRecoveryQuestion(path, decoded);
        m_saveWindow = m_recoveryWindow;
        m_recoveryFile = true;
        break;
    case QMShellDecisions::OpenRequestAction::JoinRecoveryQuestion:
        m_pendingOpenPath = path;
        m_pendingOpenProject = decoded;
        break;
    case QMShellDecisions::OpenRequestAction::AskSaveChanges:
        // After the request's own handling, over the window as it then stands.
        dispatchAsyncMain(this, [this, path] { askSaveChanges(replacingRequest(path)); });
        break;
    case QMShellDecisions::OpenRequestAction::OpenFile:
        // The project needs only the editor window, which the open shows first.
        openProjectFile(path, std::move(decoded));
        break;
    }
    return input.fileUsable;
}

void QMProjectSession::openLaunchDocument(const QString &path)
{
    const bool usable = openRequest(path);
    // The document could not be used, so its open request asked nothing: the
    // recovery question of the start comes as without a document.
    if (m_launchPointerPending && !recoveryQuestionShown() && !usable)
        scheduleStartRecoveryQuestion(editorWindow());
}

bool QMProjectSession::forgetMissingRecentProject(const QString &path)
{
    if (QFileInfo(path).isFile())
        return false;
    QStringList paths = manager().filePathList();
    paths.removeAll(path);
    manager().setFilePathList(paths);
    manager().saveFileNameLists();
    emit recentProjectsChanged();
    QString text = AppSettings::GetAppLang("recent_file_missing");
    showMessage(text.replace(QStringLiteral("{0}"), QFileInfo(path).fileName()));
    return true;
}

void QMProjectSession::clearRecentProjects()
{
    manager().clearFilePath();
    emit recentProjectsChanged();
}

// ---- New projects and saving ------------------------------------------------------------------

void QMProjectSession::newProject(int ratio)
{
    if (!editorWindow()) {
        // The start window's choice: the editor window starts its project in this ratio.
        QMAVDefaultSettings::SetEditFrameRatio(ratio);
        showEditorWindow();
        return;
    }
    if (projectNeedsSaveQuestion()) {
        askSaveChanges(replacingRequest(QString(), ratio));
        return;
    }
    if (isTitled() && !saveInPlace())
        return; // the open project could not be kept: it is not replaced
    // The track manager announces the untitled project's title.
    manager().openNewProjectWithRatioType(ratio);
}

bool QMProjectSession::isTitled()
{
    return !manager().currentFileName().isEmpty();
}

bool QMProjectSession::saveInPlace()
{
    if (!isTitled() || !saveForQuestion(manager().currentFileName())) {
        showMessage(saveFailedText());
        return false;
    }
    return true;
}

bool QMProjectSession::saveAs(const QString &path)
{
    QString target = path;
    if (!target.endsWith(QLatin1Char('.') + kProjectExtension, Qt::CaseInsensitive))
        target += QLatin1Char('.') + kProjectExtension;
    if (!saveForQuestion(target)) {
        showMessage(saveFailedText());
        return false;
    }
    return true;
}

// ---- The save-changes question -------------------------------------------------------------------

bool QMProjectSession::projectNeedsSaveQuestion()
{
    const QMTrackManager &tracks = manager();
    if (tracks.projectChange())
        return true;
    // A restored recovery project nobody touched or saved yet exists only in
    // the recovery file: replacing it silently would lose it.
    return !tracks.canQuit() && tracks.currentFileName().isEmpty() && !AppSettings::defoultSaveWork().isEmpty();
}

void QMProjectSession::askSaveChanges(SaveChangesRequest request)
{
    request.session = this;
    QMShellPrompts::instance().showSaveChanges(showEditorWindow(), request);
}

bool QMProjectSession::saveForQuestion(const QString &path)
{
    const QString before = manager().currentFileName();
    const QStringList recentBefore = manager().filePathList();
    const bool saved = manager().saveCurrentVallueWithFilePath(path);
    // A first save to a path lists the project among the recent ones at once.
    if (manager().filePathList() != recentBefore)
        emit recentProjectsChanged();
    if (!saved) {
        // Nothing was written: the project still has unsaved changes and
        // nothing may go on as if it had been saved.
        manager().setProjectChange(true);
        return false;
    }
    if (path != before)
        emit titleChanged(currentTitle());
    return true;
}

void QMProjectSession::changesSaved(const SaveChangesRequest &request, bool)
{
    // Once the question has gone.
    dispatchAsyncMain(this, [this, request] { carryOut(request); });
}

void QMProjectSession::changesDeclined(const SaveChangesRequest &request)
{
    if (request.openNewProject) {
        // The old project's changes are given up: its recovery file is no longer wanted.
        AppSettings::setDefoultSavework(QString());
        carryOut(request);
        return;
    }
    if (AppSettings::closeWindowExitProgram()) {
        AppSettings::setDefoultSavework(QString());
        manager().setNotSave(true);
        manager().setCanQuit(true);
        // Closing the editor window ends the program.
        if (QWidget *window = editorWindow())
            window->close();
        return;
    }
    // Hidden, the program keeps the project open with its changes; the
    // recovery file still protects them.
    if (m_host)
        m_host->hideApplication();
}

void QMProjectSession::carryOut(const SaveChangesRequest &request)
{
    if (request.openNewProject) {
        if (request.openNewUrl.isEmpty())
            manager().openNewProjectWithRatioType(std::max(0, request.preViewRatio));
        else
            openProjectFile(request.openNewUrl);
        return;
    }
    if (!m_host)
        return;
    if (AppSettings::closeWindowExitProgram()) {
        manager().setCanQuit(true);
        m_host->requestTerminationSoon(Source::User);
    } else {
        m_host->hideApplication();
    }
}

// ---- The quit question ------------------------------------------------------------------------------

void QMProjectSession::closeRequested()
{
    if (!AppSettings::closeWindowExitProgram()) {
        if (m_host)
            m_host->hideApplication();
        return;
    }
    // Closing ends the program: a running export is stopped only when the user agrees.
    const QPointer<QMProjectSession> self(this);
    if (m_host && m_host->askToStopExport([self] {
            if (self)
                self->closeRequested();
        }))
        return;
    if (manager().projectChange()) {
        askSaveChanges({});
        return;
    }
    manager().autoSaveFile();
    manager().setCanQuit(true);
    if (m_host)
        m_host->requestTermination(Source::User);
}

void QMProjectSession::quitCommand()
{
    // A quit that ends the program asks about a running export first, as the
    // close button does; after a yes it goes on as if nothing had run.
    if (AppSettings::closeWindowExitProgram()) {
        const QPointer<QMProjectSession> self(this);
        if (m_host && m_host->askToStopExport([self] {
                if (self)
                    self->quitCommand();
            }))
            return;
    }
    // After a save, an open, a new project or an export the program goes as
    // the close button would; only a project with something to lose asks, and
    // the question then saves or not and quits or hides by "KExitProgram".
    if (!projectNeedsSaveQuestion()) {
        closeRequested();
        return;
    }
    askSaveChanges({});
}

bool QMProjectSession::autoSaveForTermination(Source source)
{
    QMTrackManager &tracks = manager();
    if (tracks.autoSaveFile())
        return true;
    if (source == Source::User || tracks.currentFileName().isEmpty())
        return false;
    // The system is ending the program and the project's own file cannot be
    // written: keep the work in the recovery file, offered at the next start.
    const QString name = tracks.currentFileName();
    tracks.setCurrentFileName(QString());
    const bool kept = tracks.autoSaveFile();
    tracks.setCurrentFileName(name);
    ToolLog(QStringLiteral("could not save %1 at exit; recovery file %2").arg(name, kept ? "written" : "failed"));
    return kept;
}

QMProjectSession::TerminationStep QMProjectSession::terminationRequested(Source source, bool exportRunning)
{
    QMTrackManager &tracks = manager();
    QMShellDecisions::TerminationInput input;
    input.source = source;
    input.recoveryFile = m_recoveryFile;
    input.canQuit = tracks.canQuit();
    input.projectChange = tracks.projectChange();
    input.recoveryPointerUnanswered = recoveryPointerUnanswered();
    input.exportRunning = exportRunning;

    switch (QMShellDecisions::terminationAction(input)) {
    case QMShellDecisions::TerminationAction::AskToStopExport:
        return TerminationStep::AskToStopExport;
    case QMShellDecisions::TerminationAction::Refuse:
        m_recoveryFile = false;
        return TerminationStep::Refused;
    case QMShellDecisions::TerminationAction::AskToSave:
        return TerminationStep::AskToSave;
    case QMShellDecisions::TerminationAction::QuitKeepingRecovery:
        return TerminationStep::Quit;
    case QMShellDecisions::TerminationAction::AutoSaveThenSettle:
        break;
    }

    QMShellDecisions::SettleInput settle;
    settle.source = source;
    settle.saveSucceeded = autoSaveForTermination(source);
    settle.projectChangeAfterSave = tracks.projectChange();
    settle.recoveryPointerUnanswered = recoveryPointerUnanswered();
    const QMShellDecisions::SettleOutcome outcome = QMShellDecisions::settleAfterAutoSave(settle);
    if (outcome.clearRecoveryPointer)
        AppSettings::clearDefoultSave();
    if (outcome.reportSaveFailure)
        return TerminationStep::SaveFailed;
    return outcome.quit ? TerminationStep::Quit : TerminationStep::Refused;
}

void QMProjectSession::saveForSessionEnd()
{
    // Nothing is written over the recovery file of an earlier run nobody answered.
    if (!recoveryPointerUnanswered() || manager().projectChange())
        autoSaveForTermination(Source::System);
}

void QMProjectSession::reportSaveFailure()
{
    showMessage(saveFailedText());
}

// ---- Recovery ----------------------------------------------------------------------------------------

void QMProjectSession::noteLaunch(bool mainWindowAsks)
{
    m_launchPointerPending = !AppSettings::defoultSaveWork().isEmpty();
    m_launchStateNoted = true;
    m_mainWindowAsksRecovery = mainWindowAsks;
}

bool QMProjectSession::recoveryPointerUnanswered() const
{
    return m_launchPointerPending && !AppSettings::defoultSaveWork().isEmpty();
}

bool QMProjectSession::askRecoveryQuestion(const QString &pendingPath,
                                           std::shared_ptr<QMProjectFile::Contents> pendingProject)
{
    if (!pendingPath.isEmpty()) {
        m_pendingOpenPath = pendingPath;
        m_pendingOpenProject = std::move(pendingProject);
    }
    if (recoveryQuestionShown())
        return false;
    manager().setCanQuit(true);
    const QPointer<QMProjectSession> self(this);
    m_recoveryWindow = QMShellPrompts::instance().showRecoveryQuestion([self](int result) {
        if (!self)
            return;
        // Answered now: nothing may ask again before the answer is carried out,
        // once the question has gone.
        self->m_launchPointerPending = false;
        dispatchAsyncMainTo(self, [result](QMProjectSession &session) { session.answerRecovery(result); });
    });
    return true;
}

void QMProjectSession::answerRecovery(int result)
{
    m_recoveryWindow.clear();
    m_launchPointerPending = false;
    const QString pending = std::exchange(m_pendingOpenPath, QString());
    std::shared_ptr<QMProjectFile::Contents> pendingProject = std::exchange(m_pendingOpenProject, nullptr);
    if (result == 0) {
        AppSettings::setDefoultSavework(QString());
        if (!pending.isEmpty())
            openProjectFile(pending, std::move(pendingProject));
        return;
    }
    // Restoring replaces whatever the open request asked for.
    showEditorWindow();
    const QString pointer = AppSettings::defoultSaveWork();
    if (pointer.isEmpty() || !manager().openRecoveryWrok(pointer)) {
        // The pointer stays: the file may be readable at the next start.
        showMessage(openFailedText(pointer.isEmpty() ? QMTrackManager::recoveryFilePath() : pointer));
        return;
    }
    emit titleChanged(currentTitle());
    tellMissingMedia();
}

void QMProjectSession::editorWindowDidLoad(QWidget *window)
{
    if (!m_launchStateNoted) {
        m_launchStateNoted = true;
        m_launchPointerPending = !AppSettings::defoultSaveWork().isEmpty();
        m_mainWindowAsksRecovery = m_launchPointerPending;
    }
    if (!m_mainWindowAsksRecovery)
        return;
    m_mainWindowAsksRecovery = false; // once per run
    scheduleStartRecoveryQuestion(window);
}

void QMProjectSession::scheduleStartRecoveryQuestion(QWidget *window)
{
    if (AppSettings::defoultSaveWork().isEmpty())
        return;
    const QPointer<QMProjectSession> self(this);
    const auto ask = [self] {
        // Asked only while there still is something to recover, and only once:
        // not again when an open request's question was answered meanwhile.
        if (self && self->m_launchPointerPending && !AppSettings::defoultSaveWork().isEmpty())
            self->askRecoveryQuestion(QString());
    };
    // Over the editor window once it is on screen.
    if (window)
        QMWhenShown::run(window, this, ask);
    else
        dispatchAsyncMain(this, ask);
}
