#pragma once

#include "Preview/QMAVExportParameter.h"
#include "Controls/QMBaseWindow.h"

#include <QSize>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QMColorView;
class QMComboBox;
class QMHoverButton;
class QMHoverButton2;

/**
 * @brief The export dialog: output name, folder, container or device preset
 * and resolution, written into QMAVExportTools' record on "export".
 *
 * Modes (setExportType): 0 video formats ("MP4" first), 1 device presets
 * ("iPhone" first), 2 audio only ("M4A", resolution hidden). The name offered
 * is the first "MyVideo_<n>" free in the default export folder. "export"
 * refuses a name that is not a plain file name (it marks the name field and
 * keeps the dialog open), and a name whose file is already in the folder (it
 * says so under the name and keeps the dialog open, the old file untouched).
 * It then looks for the project's missing media files once more: files gone
 * since the user last agreed to export without them are put to the user
 * (the question asker), and the dialog stays open unless they go on.
 * Otherwise it closes the dialog, writes the record and answers okAction
 * with 1.
 *
 * showExportWindowWithMode is the one opener: it shows the dialog over a
 * window and, on "export", opens the export progress window there.
 */
class QMAVExportWindow : public QMBaseWindow
{
    Q_OBJECT
public:
    static constexpr QSize kSize{580, 440};
    /** @brief The mode the timeline's export button leaves: none set, so video formats. */
    static constexpr int kModeUnset = -1;

    explicit QMAVExportWindow(QWidget *parent = nullptr);

    /**
     * @brief Shows the dialog over the window of @p supView (mode 0, 1 or 2;
     * kModeUnset leaves the dialog's own video-format mode), and on "export"
     * opens the export progress window over the same window.
     */
    static QMAVExportWindow *showExportWindowWithMode(QWidget *supView, int mode = kModeUnset);

    void setupData();
    void setExportType(int exportType);
    int exportType() const { return m_exportType; }
    void setupUI();
    /** @brief A tab was clicked: tag 0 format mode, tag 1 device mode, both show the resolution. */
    void onSelectFormatAction(QMHoverButton *sender);
    void onCancelAction();
    void onExportAction();

    /** @brief The folder box's choice handler (the box shows @p text first). */
    void positionChosen(const QString &text);
    /** @brief The format box's choice handler. */
    void formatChosen(const QString &text);

    /** @brief Asks @p text over @p over with Yes and Cancel; @p answer gets true for Yes, at most once. */
    using QuestionAsker = std::function<void(QWidget *over, const QString &text, std::function<void(bool yes)> answer)>;
    /** @brief Installed at launch by the shell (its prompts); without one, an export goes ahead and its result names the files. */
    static void setQuestionAsker(QuestionAsker asker);
    /** @brief Missing media files the user already agreed to export without (asked before the dialog opened). */
    void setAcceptedMissing(const QStringList &missing) { m_acceptedMissing = missing; }

    /** @brief Picks the folder for "Others"; empty when cancelled. Replaceable for tests. */
    using FolderChooser = std::function<QString(const QString &startFolder)>;
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    QStringList formatArray() const { return m_formatArray; }
    QStringList deviceArray() const { return m_deviceArray; }
    QStringList deviceIconArray() const { return m_deviceIconArray; }

    QLabel *nameTitle() const { return m_nameTitle; }
    QMColorView *sideBgView() const { return m_sideBgView; }
    QMHoverButton2 *formatBtn() const { return m_formatBtn; }
    QMHoverButton2 *DeviceBtn() const { return m_DeviceBtn; }
    QMColorView *nameBgView() const { return m_nameBgView; }
    QLineEdit *nameEditField() const { return m_nameEditField; }
    /** @brief Why the name cannot be used (a file of that name is in the folder); hidden otherwise. */
    QLabel *nameNoteField() const { return m_nameNoteField; }
    QLabel *positionField() const { return m_positionField; }
    QMComboBox *positionBox() const { return m_positionBox; }
    QLabel *formatField() const { return m_formatField; }
    QMComboBox *formatBox() const { return m_formatBox; }
    QLabel *solutionField() const { return m_solutionField; }
    QMComboBox *solutionBox() const { return m_solutionBox; }
    QMHoverButton *cancelBtn() const { return m_cancelBtn; }
    QMHoverButton *exportBtn() const { return m_exportBtn; }
    QMColorView *rightCotentView() const { return m_rightCotentView; }

protected:
    void buildInterface() override;
    void awakeFromNib() override;

private:
    void showFormatMode();
    void showDeviceMode();
    void setSolutionVisible(bool visible);
    void markNameInvalid(bool invalid);
    /** @brief The record as the controls give it now. */
    QMAVExportParameter chosenParameter() const;
    /** @brief Closes the dialog, writes the record and answers okAction. */
    void startExport(const QMAVExportParameter &parameter);

    QLabel *m_nameTitle = nullptr;
    QMColorView *m_sideBgView = nullptr;
    QMHoverButton2 *m_formatBtn = nullptr;
    QMHoverButton2 *m_DeviceBtn = nullptr;
    QMColorView *m_nameBgView = nullptr;
    QLineEdit *m_nameEditField = nullptr;
    QLabel *m_nameNoteField = nullptr;
    QLabel *m_positionField = nullptr;
    QMComboBox *m_positionBox = nullptr;
    QLabel *m_formatField = nullptr;
    QMComboBox *m_formatBox = nullptr;
    QLabel *m_solutionField = nullptr;
    QMComboBox *m_solutionBox = nullptr;
    QMHoverButton *m_cancelBtn = nullptr;
    QMHoverButton *m_exportBtn = nullptr;
    QMColorView *m_rightCotentView = nullptr;

    QStringList m_formatArray;
    QStringList m_deviceArray;
    QStringList m_deviceIconArray;
    int m_exportType = 0;
    /** The folder box's last real folder: "Others" cancelled goes back to it. */
    QString m_lastFolder;
    FolderChooser m_folderChooser;
    QStringList m_acceptedMissing;
};
