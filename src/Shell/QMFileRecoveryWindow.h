#pragma once

#include "Controls/QMBaseWindow.h"

#include <QPointer>

class QLabel;
class QMColorView;
class QMHoverButton;

/**
 * @brief The recovery question at start-up: reopen the auto-saved untitled
 * project or not. The one dialog that is a free-standing window (580 × 180,
 * centred on the screen, no mask): it comes before any main window.
 *
 * It only answers: okAction receives 1 after OK and 0 after Cancel or any
 * other close (title bar, window manager, application quit). The answer is
 * given exactly once, however often and by whatever means the window is
 * closed; what it does is the opener's business.
 */
class QMFileRecoveryWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{580, 180};

    explicit QMFileRecoveryWindow(QWidget *parent = nullptr);

    /** @brief Loads the question as a free-standing window, centred on the primary screen, shown and key. */
    static QMFileRecoveryWindow *showOnScreen();

    bool canBecomeMainWindow() const override { return true; }
    bool canBecomeKeyWindow() const override { return true; }

    /** @brief OK: the answer becomes 1, then the window closes. */
    void actionForSave();
    /** @brief Cancel: the window closes (answer 0). */
    void actionForCancel();

    bool save() const { return m_save; }

    QMColorView *backgroundView() const { return m_backgroundView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QMHoverButton *saveBtn() const { return m_saveBtn; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QMColorView *m_backgroundView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QMHoverButton *m_saveBtn = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    bool m_save = false;
};
