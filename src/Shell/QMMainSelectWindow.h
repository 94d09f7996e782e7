#pragma once

#include "Widgets/QMWindow.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMShellHost.h"

#include <QPointer>

class QLabel;
class QMCustomImageView;
class QMFrameOptionButton;
class QMHoverButton;
class QMMainMenu;

/**
 * @brief The start window: asks for the frame ratio of a new project with
 * three large buttons (16:9, 4:3, 9:16), or opens an existing project, and
 * then hands over to the main window, which it creates itself.
 *
 * Shown by AppDelegate at launch when no default ratio is set and the program
 * was not started with a document. A ratio or a project it is given goes to
 * its shell host's project session, which has it hand over (the host calls
 * changeToEditWindow()) and asks the recovery question first when there is
 * one. Closing it ends the program without writing a project (the auto-save
 * is suppressed); a recovery pointer of an earlier run stays for the next
 * start. Main thread only.
 */
class QMMainSelectWindow : public QMWindow
{
    Q_OBJECT
public:
    /** @brief The fixed size of the window. */
    static constexpr QSize kWindowSize{800, 520};

    explicit QMMainSelectWindow(QWidget *parent = nullptr, QMShellHost *host = nullptr);
    ~QMMainSelectWindow() override;

    /** @brief What the window asks of the application, passed on to the main window it makes. */
    QMShellHost *shellHost() const { return m_host; }
    /** @brief The host it asks: its own, or for a window on its own QMStandaloneShellHost. */
    QMShellHost &host() const;

    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return true; }

    QLabel *logoImageView() const { return m_logoImageView; }
    QLabel *titleTextField() const { return m_titleTextField; }
    QLabel *tipsTextField() const { return m_tipsTextField; }
    QMCustomImageView *bgImageView() const { return m_bgImageView; }
    QMFrameOptionButton *ratio169Button() const { return m_ratio169Button; }
    QMFrameOptionButton *ratio43Button() const { return m_ratio43Button; }
    QMFrameOptionButton *ratio916Button() const { return m_ratio916Button; }
    QMHoverButton *openButton() const { return m_openButton; }
    /**
     * @brief The main window this window created (its `window` field; named so
     * as not to hide QWidget::window()); null before the hand-over.
     */
    QMMainWindow *mainWindow() const { return m_window; }

    void setupUI();
    void configButton_tag_image_hoverImage_bgImage_bgDownImage_hoverBgImage_title_titleColor_hoverTitleColor(
        QMFrameOptionButton *button, int tag, const QString &image, const QString &hoverImage,
        const QString &bgImage, const QString &bgDownImage, const QString &hoverBgImage, const QString &title,
        const QColor &titleColor, const QColor &hoverTitleColor);

    /** @brief The ratio buttons' action: a new project of the button's ratio (the session hands over). */
    void onSelectedAction(QMHoverButton *sender);
    /** @brief The open control's action: a free-standing open panel for ".ve" files on the Desktop. */
    void onOpenRecentAction();
    /**
     * @brief Opens the project at @p path as the panel's OK does, through the
     * session. A file that is missing or cannot be read is reported and the
     * start window stays.
     */
    void openProjectAtPath(const QString &path);
    /** @brief The start window's menu bar: new project, open, recent projects, quit. */
    QMMainMenu *mainMenu() const { return m_mainMenu; }
    /** @brief Replaces the start window by the main window. */
    void changeToEditWindow();
    /** @brief The close button's action: ends the program without writing a project. */
    void winButtonActionForClose();

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutViews();

    QLabel *m_logoImageView = nullptr;
    QLabel *m_titleTextField = nullptr;
    QLabel *m_tipsTextField = nullptr;
    QMCustomImageView *m_bgImageView = nullptr;
    QMFrameOptionButton *m_ratio169Button = nullptr;
    QMFrameOptionButton *m_ratio43Button = nullptr;
    QMFrameOptionButton *m_ratio916Button = nullptr;
    QMHoverButton *m_openButton = nullptr;
    QMMainMenu *m_mainMenu = nullptr;
    QPointer<QMMainWindow> m_window;
    bool m_handingOver = false;

    QPointer<QMShellHost> m_host;
};
