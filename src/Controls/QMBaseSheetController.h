#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QDialog;
class QWidget;

/**
 * @brief Base of the program's sheets: a dialog shown window-modal on another
 * window (it blocks input to that window only) and ended by the controller.
 *
 * The controller owns its sheet window, made on first use by makeWindow()
 * (subclasses build their own there). beginSheetModalForWindow() attaches the
 * sheet to a window and opens it without running a modal loop; endSheet()
 * ends it, after which sheetDidEnd_returnCode_contextInfo() orders it out.
 * Return and Enter press the sheet's default button (sheetDefaultButton()),
 * Esc its cancel button (sheetCancelButton()), as on every dialog; a sheet
 * that names no cancel button ends on Esc. Main thread only.
 */
class QMBaseSheetController : public QObject
{
    Q_OBJECT
public:
    explicit QMBaseSheetController(QObject *parent = nullptr);
    ~QMBaseSheetController() override;

    /** @brief The sheet window; made on first use. */
    QDialog *window();

    /** @brief Shows the sheet window-modal on the top-level window of @p window. Does nothing for a null window. */
    void beginSheetModalForWindow(QWidget *window);
    /** @brief Ends the sheet with @p returnCode. */
    void endSheet(int returnCode = 0);
    /** @brief True while the sheet is shown. */
    bool isSheetOpen() const;

signals:
    void sheetEnded(int returnCode);

protected:
    /** @brief Makes the sheet window; the default is an empty dialog. */
    virtual QDialog *makeWindow();
    /**
     * @brief Called when the sheet has ended: orders the sheet out and gives
     * the keyboard back to the window it hung on; the return code is not
     * looked at.
     */
    virtual void sheetDidEnd_returnCode_contextInfo(QDialog *sheet, int returnCode, void *contextInfo);
    /** @brief The button Return and Enter press now; null: they press nothing. */
    virtual QAbstractButton *sheetDefaultButton() const { return nullptr; }
    /** @brief The button Esc presses now; null: Esc ends the sheet. */
    virtual QAbstractButton *sheetCancelButton() const { return nullptr; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QDialog> m_window;
};
