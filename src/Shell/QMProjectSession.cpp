/*
 * Runs the open project's life in the shell: opening, new projects, saving, the save-changes and
 * recovery questions, and the project's part in ending the program. Each public entry gathers the
 * facts of the moment into a QMSessionSteps input. Those facts are whether the file read, whether
 * an editor window exists, whether a recovery pointer is stored, and whether there are unsaved
 * changes. run() steps the stored state through QMSessionSteps::step and carries out the returned
 * actions in order. Actions that wait for a dialog to go or a window to show post a
 * QPointer-guarded callback, which later feeds a follow-up input back into run().
 * terminationRequested() advances the state itself and returns its verdict to the caller instead
 * of carrying out termination actions.
 */
#include "Shell/QMProjectSession.h"

#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Widgets/QMWhenShown.h"
#include "Platform/Dispatch.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Shell/QMShellHost.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/NSStringExtension.h"
#include "Utils/ToolLog.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

// The extension saveAs() ensures, compared case-insensitively: "clip" becomes "clip.ve" while
// "clip.VE" is kept as given.
const QString kSessionProjectExtension = QStringLiteral("ve");

QMTrackManager &manager()
{
    return QMTrackManager::trackManager();
}

// The question before the project is replaced by the file at @p url, or by a new project of @p ratio.
QMShellPrompts::SaveChangesRequest replacingRequest(const QString &url, int ratio = -1)
{
    QMShellPrompts::SaveChangesRequest request;
    // openNewProject marks the request as one that replaces the project, so an answer ends in
    // carryOutRequest(). The default ratio -1 is clamped there to 0 when no url is given.
    request.openNewProject = true;
    request.openNewUrl = url;
    request.preViewRatio = ratio;
    return request;
}

std::shared_ptr<QMProjectFile::Contents> readProject(const QString &path)
{
    // Reads the whole file here so the decoded contents can travel inside a step input and reach
    // openProjectFile(). An unreadable file gives nullptr, which callers turn into fileUsable
    // false.
    std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path);
    if (!contents)
        return nullptr;
    return std::make_shared<QMProjectFile::Contents>(std::move(*contents));
}

// A recovery pointer is stored and its file is there.
bool pointerStored()
{
    return !AppSettings::defoultSaveWork().isEmpty();
}

bool exportRunning()
{
    // An export counts as running while its progress window exists.
    return QMAVExportProgressWindow::running() != nullptr;
}

} // namespace

using Steps = QMSessionSteps;
using Action = QMSessionSteps::Action;

// m_host is a QPointer: once the host is gone, editorWindow(), showEditorWindow() and the host
// requests quietly do nothing.
QMProjectSession::QMProjectSession(QMShellHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

QMProjectSession::~QMProjectSession() = default;

QString QMProjectSession::openFailedText(const QString &path)
{
    QString text = AppSettings::GetAppLang("project_open_failed");
    // Every "{0}" is replaced by the bare file name, so "/work/a/x.ve" shows as "x.ve".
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
    // The pre-read contents are used only when the file has not changed since they were read;
    // otherwise, or with no contents, the file is read again now.
    if (decoded && QMProjectFile::isUnchangedSinceRead(path, *decoded)) {
        contents = std::move(*decoded);
        // Resetting the stamp makes a later call with the same shared contents fail the unchanged
        // check, so it rereads rather than using the moved-from object.
        decoded->stamp.reset(); // used up: a second use reads the file
    } else {
        contents = QMProjectFile::read(path);
    }
    // An unreadable file is reported before the editor window is shown, so a failed open leaves
    // the windows and the project as they were.
    if (!contents) {
        showMessage(openFailedText(path));
        return false;
    }
    showEditorWindow();
    // A project the track manager refuses gets the same message as an unreadable file, and no
    // title is announced.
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
    // Every missing file is logged in one line and then named in a single notice.
    ToolLog(QStringLiteral("project media missing: %1").arg(missing.join(QStringLiteral(", "))));
    showMessage(QMMissingMedia::openNotice(missing));
}

void QMProjectSession::openChosenProject(const QString &path, bool fromRecentList)
{
    // A recent entry whose file is gone is dropped and reported; no step runs and nothing else
    // changes.
    if (fromRecentList && forgetMissingRecentProject(path))
        return;
    // Read once, completely, here; the open takes this project unless the file changes in between.
    const Steps::Project project = readProject(path);
    // The facts are taken now. The step decides whether to open, ask first or report, and the read
    // project rides along so that OpenFile reuses it.
    run(Steps::OpenChosen{.path = path,
                          .project = project,
                          .fileUsable = project != nullptr,
                          .editorWindow = editorWindow() != nullptr,
                          .pointer = pointerStored(),
                          .needsSaveQuestion = projectNeedsSaveQuestion()});
}

bool QMProjectSession::openRequest(const QString &path)
{
    const Steps::Project project = readProject(path);
    const bool usable = project != nullptr;
    run(Steps::OpenRequested{.path = path,
                             .project = project,
                             .fileUsable = usable,
                             .pointer = pointerStored(),
                             .projectChange = manager().projectChange()});
    // The answer says only whether the file could be read, whatever the step went on to do.
    return usable;
}

void QMProjectSession::openLaunchDocument(const QString &path)
{
    // A document that could not be used asked nothing: the start's recovery question comes as without one.
    if (!openRequest(path))
        run(Steps::LaunchDocumentUnusable{.pointer = pointerStored()}, editorWindow());
}

bool QMProjectSession::forgetMissingRecentProject(const QString &path)
{
    // QFileInfo::isFile is also false for a directory, so a recent path that now names a folder is
    // dropped too.
    if (QFileInfo(path).isFile())
        return false;
    QStringList paths = manager().filePathList();
    // removeAll drops every copy of the path; saveFileNameLists then stores the shortened list.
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
    // The step uses these facts to choose between handing the ratio to the engine before an editor
    // exists, asking first, saving in place, or starting at once.
    run(Steps::NewProjectChosen{.ratio = ratio,
                                .editorWindow = editorWindow() != nullptr,
                                .needsSaveQuestion = projectNeedsSaveQuestion(),
                                .titled = isTitled()});
}

bool QMProjectSession::isTitled()
{
    return !manager().currentFileName().isEmpty();
}

bool QMProjectSession::saveInPlace()
{
    // An untitled project has no file to save into, so it is reported as a failed save, just like
    // a failed write.
    if (!isTitled() || !saveForQuestion(manager().currentFileName())) {
        showMessage(saveFailedText());
        return false;
    }
    return true;
}

bool QMProjectSession::saveAs(const QString &path)
{
    QString target = path;
    // The extension is added only when missing, so "/p/show" saves as "/p/show.ve".
    if (!target.endsWith(QLatin1Char('.') + kSessionProjectExtension, Qt::CaseInsensitive))
        target += QLatin1Char('.') + kSessionProjectExtension;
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
    // Unsaved changes always need the question.
    if (tracks.projectChange())
        return true;
    // A restored recovery project nobody touched or saved yet exists only in
    // the recovery file: replacing it silently would lose it.
    return !tracks.canQuit() && tracks.currentFileName().isEmpty() && !AppSettings::defoultSaveWork().isEmpty();
}

void QMProjectSession::askSaveChanges(SaveChangesRequest request)
{
    // The question hands its answer back through these; it does not call the session.
    const SaveChangesRequest asked = request;
    // Both callbacks hold only a QPointer. After the session is destroyed, save answers false and
    // the answer is ignored. asked was copied before the callbacks were set, so it carries none of
    // them.
    QPointer<QMProjectSession> self(this);
    request.save = [self](const QString &path) { return self && self->saveForQuestion(path); };
    request.answer = [self, asked](QMShellPrompts::SaveChangesAnswer answer) {
        if (!self)
            return;
        if (answer == QMShellPrompts::SaveChangesAnswer::Declined)
            self->changesDeclined(asked);
        else
            self->changesSaved(asked, answer == QMShellPrompts::SaveChangesAnswer::SavedInPlace);
    };
    QMShellPrompts::instance().showSaveChanges(showEditorWindow(), request);
}

bool QMProjectSession::saveForQuestion(const QString &path)
{
    // The file name before the save decides the title announcement. Saving in place keeps the name
    // and emits nothing, while saving to a new path announces the new title.
    const QString before = manager().currentFileName();
    // The save lists the project among the recent ones; the menu shows it from the next start.
    const bool saved = manager().saveCurrentVallueWithFilePath(path);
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
    // The in-place flag is ignored; only whether the request replaces the project reaches the
    // step.
    run(Steps::ChangesSaved{.openNewProject = request.openNewProject}, nullptr, request);
}

void QMProjectSession::changesDeclined(const SaveChangesRequest &request)
{
    run(Steps::ChangesDeclined{.openNewProject = request.openNewProject,
                               .exitProgram = AppSettings::closeWindowExitProgram()},
        nullptr, request);
}

void QMProjectSession::carryOutRequest(const SaveChangesRequest &request)
{
    // An empty url means a new project. The ratio is clamped to at least 0, so the default -1
    // starts ratio 0.
    if (request.openNewUrl.isEmpty())
        manager().openNewProjectWithRatioType(std::max(0, request.preViewRatio));
    else
        openProjectFile(request.openNewUrl);
}

// ---- The quit question ------------------------------------------------------------------------------

void QMProjectSession::closeRequested()
{
    run(closeFacts());
}

QMSessionSteps::CloseRequested QMProjectSession::closeFacts() const
{
    // The facts are read fresh on each call; after the export question's yes they are gathered
    // again rather than reused.
    return {.exitProgram = AppSettings::closeWindowExitProgram(),
            .exportRunning = exportRunning(),
            .projectChange = manager().projectChange()};
}

QMSessionSteps::QuitCommanded QMProjectSession::quitFacts() const
{
    return {.exitProgram = AppSettings::closeWindowExitProgram(), .exportRunning = exportRunning()};
}

void QMProjectSession::quitCommand()
{
    run(quitFacts());
}

bool QMProjectSession::autoSaveForTermination(Source source)
{
    QMTrackManager &tracks = manager();
    // A normal auto-save is tried first. A user-started end, or an untitled project, gets no
    // fallback and reports failure.
    if (tracks.autoSaveFile())
        return true;
    if (source == Source::User || tracks.currentFileName().isEmpty())
        return false;
    // The system is ending the program and the project's own file cannot be
    // written: keep the work in the recovery file, offered at the next start.
    const QString name = tracks.currentFileName();
    // The file name is cleared only around the second auto-save and restored straight after.
    // Whatever that write does, the project keeps its own file and title.
    tracks.setCurrentFileName(QString());
    const bool kept = tracks.autoSaveFile();
    tracks.setCurrentFileName(name);
    ToolLog(QStringLiteral("could not save %1 at exit; recovery file %2").arg(name, kept ? "written" : "failed"));
    return kept;
}

QMProjectSession::TerminationStep QMProjectSession::terminationRequested(Source source, bool exportRunning)
{
    // Steps without carrying out, so termination actions are turned into a verdict for the caller
    // instead of being shown here.
    QMSessionSteps::Step step = advance(Steps::TerminationRequested{.source = source,
                                                                    .canQuit = manager().canQuit(),
                                                                    .projectChange = manager().projectChange(),
                                                                    .exportRunning = exportRunning,
                                                                    .pointer = pointerStored()});
    // The auto-save runs between two steps, so the second step knows whether it worked and how the
    // changes and pointer stand afterwards.
    if (step.actions.contains(Action::AutoSave)) {
        const bool saved = autoSaveForTermination(source);
        step = advance(Steps::TerminationSaved{.source = source,
                                               .saved = saved,
                                               .projectChange = manager().projectChange(),
                                               .pointer = pointerStored()});
    }
    // What shows or stays shown is the caller's, once its window is back.
    TerminationStep answer = TerminationStep::Refused;
    // The actions are read in order and the last verdict wins. Any action not listed resets the
    // verdict to Refused, and an empty list gives Refused. ClearRecoveryPointer acts without
    // changing the verdict, so {ClearRecoveryPointer, Quit} clears the pointer and answers Quit.
    for (const Action action : std::as_const(step.actions)) {
        switch (action) {
        case Action::ClearRecoveryPointer:
            AppSettings::clearDefoultSave();
            break;
        case Action::Quit:
            answer = TerminationStep::Quit;
            break;
        case Action::AskToStopExport:
            answer = TerminationStep::AskToStopExport;
            break;
        case Action::AskToSave:
            answer = TerminationStep::AskToSave;
            break;
        case Action::ReportSaveFailure:
            answer = TerminationStep::SaveFailed;
            break;
        default:
            answer = TerminationStep::Refused;
            break;
        }
    }
    return answer;
}

void QMProjectSession::saveForSessionEnd()
{
    // Nothing is written over the recovery file of an earlier run nobody answered.
    if (!recoveryPointerUnanswered() || manager().projectChange())
        autoSaveForTermination(Source::System);
}

void QMProjectSession::startWindowClosed()
{
    run(Steps::StartWindowClosed{});
}

void QMProjectSession::reportSaveFailure()
{
    showMessage(saveFailedText());
}

// ---- Recovery ----------------------------------------------------------------------------------------

void QMProjectSession::noteLaunch(bool mainWindowAsks)
{
    run(Steps::LaunchNoted{.pointer = pointerStored(), .mainWindowAsks = mainWindowAsks});
}

bool QMProjectSession::recoveryPointerUnanswered() const
{
    // Both must hold: the state still owes the answer, and the stored pointer was not cleared
    // meanwhile.
    return QMSessionSteps::pointerOwed(m_state) && !AppSettings::defoultSaveWork().isEmpty();
}

QWidget *QMProjectSession::saveWindow() const
{
    // m_recoveryWindow is a QPointer, so a question widget that has been destroyed yields nullptr
    // here too.
    return m_state.question == QMSessionSteps::Question::ShownByOpenRequest ? m_recoveryWindow.data() : nullptr;
}

bool QMProjectSession::askRecoveryQuestion(const QString &pendingPath,
                                           std::shared_ptr<QMProjectFile::Contents> pendingProject)
{
    // Answers true only when this call moved the question from not shown to shown; a question
    // already open answers false.
    const bool shownBefore = recoveryQuestionShown();
    run(Steps::RecoveryAsked{.path = pendingPath, .project = std::move(pendingProject)});
    return !shownBefore && recoveryQuestionShown();
}

void QMProjectSession::restoreRecovery()
{
    showEditorWindow();
    const QString pointer = AppSettings::defoultSaveWork();
    // With no stored pointer, the failure names the track manager's recovery file path instead of
    // an empty name.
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
    run(Steps::EditorWindowLoaded{.pointer = pointerStored()}, window);
}

// ---- The steps --------------------------------------------------------------------------------------

QMSessionSteps::Step QMProjectSession::advance(const QMSessionSteps::Input &input)
{
    // The state is replaced before any action runs, so an action that re-enters run() steps from
    // the new state.
    QMSessionSteps::Step step = QMSessionSteps::step(m_state, input);
    m_state = step.next;
    return step;
}

void QMProjectSession::run(const QMSessionSteps::Input &input, QWidget *window, const SaveChangesRequest &request)
{
    carryOut(advance(input), input, window, request);
}

void QMProjectSession::carryOut(const QMSessionSteps::Step &step, const QMSessionSteps::Input &input,
                                QWidget *window, const SaveChangesRequest &request)
{
    // Deferred callbacks capture this guard, so a session destroyed before they run does nothing.
    const QPointer<QMProjectSession> self(this);
    for (const Action action : step.actions) {
        switch (action) {
        case Action::ShowOpenFailed:
            showMessage(openFailedText(step.path));
            break;
        case Action::OpenFile:
            // The project needs only the editor window, which the open shows first.
            openProjectFile(step.path, step.project);
            break;
        case Action::AskSaveChangesSoon:
            // After the request's own handling, over the window as it then stands.
            dispatchAsyncMain(this, [this, path = step.path] { askSaveChanges(replacingRequest(path)); });
            break;
        case Action::AskSaveChanges:
            askSaveChanges({});
            break;
        case Action::AskBeforeReplacing:
            askSaveChanges(replacingRequest(step.path, step.ratio));
            break;
        case Action::ShowEditorWindow:
            showEditorWindow();
            break;
        case Action::SetEditRatio:
            QMAVDefaultSettings::SetEditFrameRatio(step.ratio);
            break;
        case Action::SaveInPlace:
            // Returning skips the rest of the actions, so a following StartNewProject or
            // CarryOutRequest never replaces a project that failed to save.
            if (!saveInPlace())
                return; // the open project could not be kept: it is not replaced
            break;
        case Action::StartNewProject:
            // The track manager announces the untitled project's title.
            manager().openNewProjectWithRatioType(step.ratio);
            break;
        case Action::SettleChangesSoon:
            // Once the question has gone.
            dispatchAsyncMainTo(self, [input, request](QMProjectSession &session) {
                const auto *saved = std::get_if<Steps::ChangesSaved>(&input);
                session.run(Steps::ChangesSettled{.openNewProject = saved && *saved->openNewProject,
                                                  .exitProgram = AppSettings::closeWindowExitProgram()},
                            nullptr, request);
            });
            break;
        case Action::AllowQuit:
            // The one place the session lets the program end without asking about the project.
            manager().setCanQuit(true);
            break;
        case Action::StopAutoSave:
            manager().setNotSave(true);
            break;
        case Action::AskRecovery:
            // The returned widget is kept for saveWindow(), and the answer comes back through the
            // guarded callback as RecoveryAnswered.
            m_recoveryWindow = QMShellPrompts::instance().showRecoveryQuestion([self](int result) {
                if (!self)
                    return;
                self->run(Steps::RecoveryAnswered{.result = result});
            });
            break;
        case Action::WaitForEditorShown: {
            // The recovery pointer is read when the window shows, not now, so a pointer cleared in
            // between is seen.
            const auto shown = [self] {
                if (self)
                    self->run(Steps::EditorWindowShown{.pointer = pointerStored()});
            };
            // Over the editor window once it is on screen.
            if (window)
                QMWhenShown::run(window, this, shown);
            else
                dispatchAsyncMain(this, shown);
            break;
        }
        case Action::CarryOutAnswerSoon:
            // Once the question has gone.
            {
                const auto *answered = std::get_if<Steps::RecoveryAnswered>(&input);
                // The result is 0 when the input was not a RecoveryAnswered. The stored question
                // widget is forgotten before the step, so saveWindow() gives nullptr from then on.
                dispatchAsyncMainTo(self, [result = answered ? *answered->result : 0](QMProjectSession &session) {
                    session.m_recoveryWindow.clear();
                    session.run(Steps::RecoveryAnswerDue{.result = result});
                });
            }
            break;
        case Action::ForgetRecoveryPointer:
            AppSettings::setDefoultSavework(QString());
            break;
        case Action::RestoreRecovery:
            restoreRecovery();
            break;
        case Action::AskToStopExport: {
            // Stopped only when the user agrees; after a yes the same request goes on as if nothing had run.
            const bool quit = std::holds_alternative<Steps::QuitCommanded>(input);
            const bool asked = m_host && m_host->askToStopExport([self, quit] {
                if (self)
                    self->run(quit ? Steps::Input(self->quitFacts()) : Steps::Input(self->closeFacts()));
            });
            // When the host is gone or asks nothing, the same input runs again with exportRunning
            // false. For example, a close with an export running becomes a close without one. The
            // requires check touches only inputs that have the field.
            if (!asked) {
                Steps::Input without = input;
                std::visit(
                    [](auto &facts) {
                        if constexpr (requires { facts.exportRunning; })
                            facts.exportRunning = false;
                    },
                    without);
                run(without, window, request);
            }
            break;
        }
        case Action::Hide:
            if (m_host)
                m_host->hideApplication();
            break;
        case Action::CloseEditorWindow:
            // Closing the editor window ends the program.
            if (QWidget *editor = editorWindow())
                editor->close();
            break;
        case Action::RequestTermination:
            if (m_host)
                m_host->requestTermination(Source::User);
            break;
        case Action::RequestTerminationSoon:
            if (m_host)
                m_host->requestTerminationSoon(Source::User);
            break;
        case Action::CarryOutRequest:
            carryOutRequest(request);
            break;
        case Action::AutoSave:
        // Actions only a termination step yields; here they are ignored, and
        // terminationRequested() turns them into its answer.
        case Action::ClearRecoveryPointer:
        case Action::Refuse:
        case Action::AskToSave:
        case Action::ReportSaveFailure:
        case Action::Quit:
            // A termination request's: terminationRequested answers them to its caller.
            break;
        }
    }
}
