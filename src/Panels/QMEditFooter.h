#pragma once

#include "Controls/QMNotMouseEventView.h"

#include <functional>

class QMHoverButton;

/**
 * @brief The footer of the edit panels: Reset (where the panel has one),
 * Cancel and OK from the right, over the panel's colour.
 *
 * One section for every panel, so the buttons look, read and sit the same
 * in each; the panel says what the buttons do (setActions) and places the
 * footer at its bottom (placeAtBottomOf). Main thread only.
 */
class QMEditFooter : public QMNotMouseEventView
{
    Q_OBJECT
public:
    /** @brief A footer in @p panel; without @p withReset it holds Cancel and OK only. */
    QMEditFooter(QWidget *panel, bool withReset);

    /** @brief What the buttons do; a missing action does nothing. */
    void setActions(std::function<void()> reset, std::function<void()> cancel, std::function<void()> ok);
    /** @brief The panels' colours and the buttons' looks. */
    void applyLook();
    /** @brief The buttons' titles in the current language. */
    void retitle();
    /** @brief Spans the bottom of @p panel inside its border and lays the buttons out. */
    void placeAtBottomOf(const QWidget *panel);

    /** @brief Null when the footer has no Reset. */
    QMHoverButton *resetBtn() const { return m_resetBtn; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }
    QMHoverButton *sureBtn() const { return m_sureBtn; }

private:
    QMHoverButton *m_resetBtn = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    QMHoverButton *m_sureBtn = nullptr;
};
