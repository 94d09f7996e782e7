#pragma once

#include "Controls/QMBaseWindow.h"

#include <QList>

class QLabel;
class QMCheckHoverButton;
class QMColorView;
class QMComboBox;
class QMWindowTitleBarView;

/**
 * @brief The settings dialog: the auto-save interval ("KSaveTime"), what
 * closing the main window does ("KExitProgram") and the default picture
 * ratio of new projects ("KFrameRatio", -1 for asking at start).
 *
 * Each choice is written to the user defaults the moment it is made; there
 * is no OK or Cancel, and closing the dialog (its title bar's close button)
 * changes nothing further. Shown masked at 630 × 375 from the main menu and
 * at 650 × 375 from the main window's more menu (showOver). okAction is
 * never called.
 */
class QMSetWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kMenuSize{630, 375};
    static constexpr QSize kMoreMenuSize{650, 375};

    explicit QMSetWindow(QWidget *parent = nullptr);
    ~QMSetWindow() override;

    /** @brief Shows the dialog at @p size over the window of @p supView with its minimise and zoom buttons hidden. */
    static QMSetWindow *showOver(QWidget *supView, const QSize &size);

    /** @brief Sets a ratio button's tag and title, gives it the radio looks and adds it to ratioButtons. */
    void configButton_withTitle_tag(QMCheckHoverButton *button, const QString &title, int tag);
    /** @brief Turns on the ratio button whose tag is @p tag and every other one off. */
    void setRatioButtonOnWithTag(int tag);
    void actionForHideTaskbarNotifacation(QMCheckHoverButton *sender);
    void actionForExitProgram(QMCheckHoverButton *sender);
    void actionForRatioSelect(QMCheckHoverButton *sender);
    /** @brief The six ratio buttons in the order they were configured. */
    const QList<QMCheckHoverButton *> &ratioButtons() const { return m_ratioButtons; }

    QMColorView *backgroundView() const { return m_backgroundView; }
    QMWindowTitleBarView *titleBarView() const;
    QLabel *tnterfaceLabel() const { return m_tnterfaceLabel; }
    QLabel *closeInterfaceLabel() const { return m_closeInterfaceLabel; }
    QMCheckHoverButton *hideTaskbarNotification() const { return m_hideTaskbarNotification; }
    QMCheckHoverButton *extitBtn() const { return m_extitBtn; }
    QLabel *automoatcallLabel() const { return m_automoatcallLabel; }
    QMComboBox *minuteBOx() const { return m_minuteBOx; }
    QLabel *minuteLabel() const { return m_minuteLabel; }
    QLabel *saveLabel() const { return m_saveLabel; }
    QLabel *ratioLabel() const { return m_ratioLabel; }
    QMCheckHoverButton *ratioNoneBtn() const { return m_ratioNoneBtn; }
    QMCheckHoverButton *ratio169Btn() const { return m_ratio169Btn; }
    QMCheckHoverButton *ratio43Btn() const { return m_ratio43Btn; }
    QMCheckHoverButton *ratio916Btn() const { return m_ratio916Btn; }
    QMCheckHoverButton *ratio34Btn() const { return m_ratio34Btn; }
    QMCheckHoverButton *ratio11Btn() const { return m_ratio11Btn; }

    /** @brief The intervals offered, in minutes. */
    static QStringList minuteEntries();

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    void giveRadioLook(QMCheckHoverButton *button);
    void showCloseBehaviour(bool exitProgram);

    QMColorView *m_backgroundView = nullptr;
    QLabel *m_tnterfaceLabel = nullptr;
    QLabel *m_closeInterfaceLabel = nullptr;
    QMCheckHoverButton *m_hideTaskbarNotification = nullptr;
    QMCheckHoverButton *m_extitBtn = nullptr;
    QLabel *m_automoatcallLabel = nullptr;
    QMComboBox *m_minuteBOx = nullptr;
    QLabel *m_minuteLabel = nullptr;
    QLabel *m_saveLabel = nullptr;
    QLabel *m_ratioLabel = nullptr;
    QMCheckHoverButton *m_ratioNoneBtn = nullptr;
    QMCheckHoverButton *m_ratio169Btn = nullptr;
    QMCheckHoverButton *m_ratio43Btn = nullptr;
    QMCheckHoverButton *m_ratio916Btn = nullptr;
    QMCheckHoverButton *m_ratio34Btn = nullptr;
    QMCheckHoverButton *m_ratio11Btn = nullptr;
    QList<QMCheckHoverButton *> m_ratioButtons;
};
