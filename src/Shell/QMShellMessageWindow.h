#pragma once

#include "Controls/QMBaseWindow.h"

#include <functional>

class QLabel;
class QMColorView;
class QMHoverButton;

/**
 * @brief A short message of the shell (a project that cannot be opened or
 * saved) in the dialog look: a white body under the dark title bar, the
 * text, and an OK button.
 *
 * showOver() lays it over the window of a view under the white mask;
 * showFreeStanding() makes it a window of its own, centred on the screen,
 * when no window is there to carry it. A second message while one is open
 * replaces its text.
 */
class QMShellMessageWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{520, 180};

    explicit QMShellMessageWindow(QWidget *parent = nullptr);

    static QMShellMessageWindow *showOver(QWidget *supView, const QString &text);
    static QMShellMessageWindow *showFreeStanding(const QString &text);

    /**
     * @brief Makes the message a question: Yes and Cancel; @p answer gets true
     * for Yes, false for Cancel or any other close, once.
     */
    void setQuestion(std::function<void(bool yes)> answer);
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }

    void setText(const QString &text);
    QString text() const;
    QMHoverButton *okBtn() const { return m_okBtn; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    QMColorView *m_backgroundView = nullptr;
    QLabel *m_textLabel = nullptr;
    QMHoverButton *m_okBtn = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    std::function<void(bool)> m_answer;
    /** @brief Hands @p yes to the question's answer once, then closes. */
    void answer(bool yes);
};
