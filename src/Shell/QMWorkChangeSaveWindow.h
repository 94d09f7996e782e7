#pragma once

#include "Shell/QMShellPrompts.h"
#include "Controls/QMBaseWindow.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QMColorView;
class QMHoverButton;

/**
 * @brief The save-changes question before the open project is replaced or
 * the program ends, and the follow-up after it.
 *
 * Shown masked at 580 × 192 over the main window (showOver) by the shell's
 * prompts; it hands its answer back through the request's callbacks to
 * the asker (the project session), which carries it out. Its opener
 * sets what comes after the project is settled: with openNewProject, open
 * openNewUrl (or start a new project of preViewRatio when it is empty);
 * without it, quit the program, or hide it when "KExitProgram" is off.
 *
 * - Save: a titled project is saved in place; an untitled one through a
 *   save panel shown window-modal on the main window; the asker's save
 *   callback writes it. Only a save that was written
 *   settles the project: a failed save keeps the dialog open with the
 *   failure shown, the project marked changed and the follow-up dropped. A
 *   cancelled save panel closes the dialog and drops the follow-up.
 * - Don't save: the answer Declined; the asker gives the changes up and the
 *   follow-up runs.
 * - Cancel, or closing from the title bar: nothing changes.
 *
 * The recovery pointer is never touched by merely showing the dialog, so the
 * recovery file keeps protecting the work until the project is settled.
 * The answer is handed back after the dialog has closed. The dialog never
 * calls okAction; without an answer callback it only closes. Main thread only.
 */
class QMWorkChangeSaveWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{580, 192};

    explicit QMWorkChangeSaveWindow(QWidget *parent = nullptr);

    /** @brief Shows the dialog over the window of @p supView with its minimise and zoom buttons hidden. */
    static QMWorkChangeSaveWindow *showOver(QWidget *supView);

    void setPreViewRatio(qint64 ratio) { m_preViewRatio = ratio; }
    qint64 preViewRatio() const { return m_preViewRatio; }
    void setOpenNewProject(bool openNewProject) { m_openNewProject = openNewProject; }
    bool openNewProject() const { return m_openNewProject; }
    void setOpenNewUrl(const QString &path) { m_openNewUrl = path; }
    QString openNewUrl() const { return m_openNewUrl; }
    /** @brief Where Save writes the project and where the answer goes (SaveChangesRequest::save and ::answer). */
    void setAnswering(std::function<bool(const QString &path)> save,
                      std::function<void(QMShellPrompts::SaveChangesAnswer)> answer);

    void actionForSave();
    void actionForCancel();
    void actionForNotSave();

    /** @brief The save panel while it is open; null otherwise. */
    QFileDialog *savePanel() const { return m_savePanel; }
    /** @brief The failure line of the last save; empty when none failed. */
    QString saveFailureText() const;

    QMColorView *backgroundView() const { return m_backgroundView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *failureLabel() const { return m_failureLabel; }
    QMHoverButton *saveBtn() const { return m_saveBtn; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }
    QMHoverButton *notSaveBtn() const { return m_notSaveBtn; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    /** @brief Has the asker write the project to @p path; on failure shows it and answers false. */
    bool saveProjectTo(const QString &path);
    /** @brief Closes the dialog, then hands @p answer to the asker. */
    void closeWithAnswer(QMShellPrompts::SaveChangesAnswer answer);
    void runSavePanel();
    void savePanelEnded(int result, const QString &path);

    QMColorView *m_backgroundView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_failureLabel = nullptr;
    QMHoverButton *m_saveBtn = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    QMHoverButton *m_notSaveBtn = nullptr;
    QPointer<QFileDialog> m_savePanel;

    qint64 m_preViewRatio = 0;
    bool m_openNewProject = false;
    QString m_openNewUrl;
    std::function<bool(const QString &path)> m_save;
    std::function<void(QMShellPrompts::SaveChangesAnswer)> m_answer;
    bool m_notSavePending = false;
};
