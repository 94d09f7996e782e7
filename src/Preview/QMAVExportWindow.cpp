/*
 * Builds and runs the export settings dialog. A side column of two tabs switches the format box
 * between containers (format mode) and devices (device mode); the right column takes the name,
 * folder, format and resolution. chosenParameter tells the two modes apart by whether the box
 * holds an image list. Export checks the name, refuses a target that already exists, and asks
 * about missing media files through the installed question asker. It then dismisses the dialog,
 * writes the chosen record into the shared QMAVExportTools holder and sends the OK action, which
 * opens the progress window over the host.
 */
#include "Preview/QMAVExportWindow.h"

#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVEditTools.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton2.h"
#include "Preview/QMAVExportProgressWindow.h"
#include "Preview/QMAVExportTools.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMDialogLook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first folder entry. positionChosen compares texts, and this one, unlike the others, is not
// translated; it stands for AppSettings::exportFileDir().
const QString kDefaultFolderEntry = QStringLiteral("Zendaro");
const QColor kLabelColor(51, 51, 51);
const QColor kTabSelectedTitle(98, 163, 223);
const QColor kTabBackground(246, 246, 246);

// The shared look of the three drop-down boxes; the dialog is passed as each box's super window.
void styleBox(QMComboBox *box, QWidget *window)
{
    box->setSuperWindow(window);
    box->setArrowImageName(QStringLiteral("arrowList"));
    box->setHoverArrowImageName(QStringLiteral("arrowListHover"));
    box->setNormalBorderColor(kLabelColor);
    box->setHoverBorderColor(QColor(95, 162, 226));
    box->setTitleColor(QColor(85, 102, 118));
    box->setTitleFont(QMDialogLook::systemFont(14));
}

// Both tabs share the hover and pressed colours; only the idle background and the title colour
// mark which tab is selected.
void styleTab(QMHoverButton2 *tab, bool selected)
{
    tab->setSelected(selected);
    tab->setBackgroundColor(selected ? QColor(Qt::white) : kTabBackground);
    tab->setBackgroundHoverColor(Qt::white);
    tab->setBackgroundDownColor(Qt::white);
    tab->setTitleColor(selected ? kTabSelectedTitle : kLabelColor);
    tab->setTitleHoverColor(kTabSelectedTitle);
    tab->setTitleDownColor(kTabSelectedTitle);
}

// Held in a function-local static. It stays empty until setQuestionAsker is called, and while it
// is empty onExportAction exports without asking about missing media.
QMAVExportWindow::QuestionAsker &questionAsker()
{
    static QMAVExportWindow::QuestionAsker asker;
    return asker;
}

} // namespace

void QMAVExportWindow::setQuestionAsker(QuestionAsker asker)
{
    questionAsker() = std::move(asker);
}

QMAVExportWindow::QMAVExportWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
    // The default chooser. The member can be replaced, and positionChosen treats an empty result
    // as a cancelled choice.
    m_folderChooser = [](const QString &startFolder) {
        // Not attached to the dialog, folders only.
        return QFileDialog::getExistingDirectory(nullptr, AppSettings::GetAppLang(QStringLiteral("Others")), startFolder,
                                                 QFileDialog::ShowDirsOnly);
    };
}

QMAVExportWindow *QMAVExportWindow::showExportWindowWithMode(QWidget *supView, int mode)
{
    // This can give null, in which case the caller gets null too.
    auto *dialog = windowWithSupView_withFram_withMaskColor<QMAVExportWindow>(supView, QRectF(QPointF(), kSize),
                                                                              defaultMaskColor());
    if (!dialog)
        return nullptr;
    if (dialog->minButton())
        dialog->minButton()->hide();
    if (dialog->zoomButton())
        dialog->zoomButton()->hide();
    // kModeUnset leaves the dialog in format mode, as setupUI built it; other values go through
    // setExportType.
    if (mode != kModeUnset)
        dialog->setExportType(mode);
    // The host is held weakly. If it is destroyed before Export is pressed, the OK action does
    // nothing instead of opening a progress window over a widget that is gone.
    QPointer<QWidget> host = supView;
    dialog->setOkAction([host](int) {
        if (host)
            QMAVExportProgressWindow::showProgressWindow(host);
    });
    return dialog;
}

void QMAVExportWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    QMColorView *body = QMDialogLook::addBody(this, QString());
    auto *split = new QHBoxLayout(body);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    m_sideBgView = new QMColorView(body);
    m_sideBgView->setObjectName(QStringLiteral("sideBgView"));
    m_sideBgView->setFixedWidth(130);
    m_formatBtn = loadForNib<QMHoverButton2>(m_sideBgView);
    // Tags 0 and 1 are what onSelectFormatAction switches on.
    m_formatBtn->setTag(0);
    m_DeviceBtn = loadForNib<QMHoverButton2>(m_sideBgView);
    m_DeviceBtn->setTag(1);
    auto *side = new QVBoxLayout(m_sideBgView);
    side->setContentsMargins(0, 20, 0, 0);
    side->setSpacing(0);
    for (QMHoverButton2 *tab : {m_formatBtn, m_DeviceBtn}) {
        tab->setFixedHeight(40);
        tab->setAction([this](QMHoverButton *sender) { onSelectFormatAction(sender); });
        side->addWidget(tab);
    }
    side->addStretch(1);
    split->addWidget(m_sideBgView);

    m_rightCotentView = new QMColorView(body);
    m_rightCotentView->setObjectName(QStringLiteral("rightCotentView"));
    split->addWidget(m_rightCotentView, 1);

    m_nameTitle = QMDialogLook::plainLabel(m_rightCotentView, 14, kLabelColor);
    m_nameBgView = new QMColorView(m_rightCotentView);
    m_nameBgView->setFixedHeight(30);
    m_nameEditField = new QLineEdit(m_nameBgView);
    m_nameEditField->setFrame(false);
    m_nameEditField->setFont(QMDialogLook::systemFont(14));
    auto *nameLayout = new QHBoxLayout(m_nameBgView);
    nameLayout->setContentsMargins(8, 2, 8, 2);
    nameLayout->addWidget(m_nameEditField);
    m_nameNoteField = QMDialogLook::plainLabel(m_rightCotentView, 12, QColor(221, 48, 48));
    m_nameNoteField->setWordWrap(true);
    m_nameNoteField->hide();
    m_positionField = QMDialogLook::plainLabel(m_rightCotentView, 14, kLabelColor);
    m_positionBox = loadForNib<QMComboBox>(m_rightCotentView);
    m_formatField = QMDialogLook::plainLabel(m_rightCotentView, 14, kLabelColor);
    m_formatBox = loadForNib<QMComboBox>(m_rightCotentView);
    m_solutionField = QMDialogLook::plainLabel(m_rightCotentView, 14, kLabelColor);
    m_solutionBox = loadForNib<QMComboBox>(m_rightCotentView);
    for (QMComboBox *box : {m_positionBox, m_formatBox, m_solutionBox})
        box->setFixedHeight(30);
    m_cancelBtn = loadForNib<QMHoverButton>(m_rightCotentView);
    m_exportBtn = loadForNib<QMHoverButton>(m_rightCotentView);
    for (QMHoverButton *button : {m_cancelBtn, m_exportBtn})
        button->setFixedSize(100, 32);
    m_cancelBtn->setAction([this](QMHoverButton *) { onCancelAction(); });
    m_exportBtn->setAction([this](QMHoverButton *) { onExportAction(); });

    auto *column = new QVBoxLayout(m_rightCotentView);
    column->setContentsMargins(30, 24, 30, 24);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(18);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_nameTitle, 0, 0);
    grid->addWidget(m_nameBgView, 0, 1);
    // Row 1 holds the name note under the field; it stays hidden unless a taken name is reported.
    grid->addWidget(m_nameNoteField, 1, 1);
    grid->addWidget(m_positionField, 2, 0);
    grid->addWidget(m_positionBox, 2, 1);
    grid->addWidget(m_formatField, 3, 0);
    grid->addWidget(m_formatBox, 3, 1);
    grid->addWidget(m_solutionField, 4, 0);
    grid->addWidget(m_solutionBox, 4, 1);
    column->addLayout(grid);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addSpacing(12);
    buttons->addWidget(m_exportBtn);
    column->addLayout(buttons);
}

void QMAVExportWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    setDefaultButton(m_exportBtn);
    setCancelButton(m_cancelBtn);
    // setupData must run first because setupUI fills the format box from m_formatArray.
    setupData();
    setupUI();
}

void QMAVExportWindow::setupData()
{
    m_formatArray = QMAVExportTools::formats();
    m_deviceArray = {QStringLiteral("iPhone"), QStringLiteral("iPad"), QStringLiteral("Android")};
    // Indexed in step with m_deviceArray; iPhone and iPad share one icon.
    m_deviceIconArray = {QStringLiteral("slectiPhone"), QStringLiteral("slectiPhone"), QStringLiteral("slectAndroid")};
    // Opening the dialog pauses the shared player, so preview playback does not run behind it.
    QMAVVideoPlayer::sharedInstance().pause();
}

void QMAVExportWindow::setupUI()
{
    setTitle(AppSettings::GetAppLang(QStringLiteral("export")));
    m_sideBgView->setColor(kTabBackground);
    m_sideBgView->setRadius(6);
    m_sideBgView->setOrientationRadius(QMColorView::LeftCorners);
    m_rightCotentView->setColor(Qt::white);
    m_rightCotentView->setRadius(6);
    m_rightCotentView->setOrientationRadius(QMColorView::RightCorners);
    m_nameBgView->setColor(Qt::white);
    m_nameBgView->setBorderLineWith(1);
    markNameInvalid(false);

    m_nameTitle->setText(AppSettings::GetAppLang(QStringLiteral("export_name")));
    m_positionField->setText(AppSettings::GetAppLang(QStringLiteral("export_folder")));
    m_formatField->setText(AppSettings::GetAppLang(QStringLiteral("format")));
    m_solutionField->setText(AppSettings::GetAppLang(QStringLiteral("video_reso")));
    m_formatBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("format")));
    m_DeviceBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("enum_formattype_device")));
    styleTab(m_formatBtn, true);
    styleTab(m_DeviceBtn, false);

    m_cancelBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
    m_cancelBtn->setHasBorder(true);
    m_cancelBtn->setBorderLineWith(1);
    m_cancelBtn->setBorderColor(QColor(224, 224, 224));
    m_cancelBtn->setBackgroundColor(QColor(252, 252, 252));
    m_cancelBtn->setTitleColor(kLabelColor);
    m_cancelBtn->setBorderRadius(6);
    m_exportBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("export")));
    m_exportBtn->setBackgroundColor(QColor(22, 108, 221));
    m_exportBtn->setBackgroundHoverColor(QColor(98, 163, 223));
    m_exportBtn->setTitleColor(Qt::white);
    m_exportBtn->setBorderRadius(6);

    for (QMComboBox *box : {m_positionBox, m_formatBox, m_solutionBox})
        styleBox(box, this);

    // This text is only the base name; further down it is replaced by the first free numbered
    // form.
    m_nameEditField->setText(QStringLiteral("MyVideo"));

    m_lastFolder = AppSettings::exportFileDir();
    m_positionBox->setTitle(m_lastFolder);
    m_positionBox->setTextList({kDefaultFolderEntry, AppSettings::GetAppLang(QStringLiteral("Documents")),
                                AppSettings::GetAppLang(QStringLiteral("Downloads")),
                                AppSettings::GetAppLang(QStringLiteral("Desktop")),
                                AppSettings::GetAppLang(QStringLiteral("Others"))});
    m_positionBox->setSelectedBlock([this](const QString &text, const QString &) { positionChosen(text); });

    m_formatBox->setTitle(QStringLiteral("MP4"));
    m_formatBox->setTextList(m_formatArray);
    m_formatBox->setSelectedBlock([this](const QString &text, const QString &) { formatChosen(text); });

    // The resolution list follows the preview's picture ratio. For a code without a list, the box
    // keeps the list it has, and value(0) yields an empty title when that list is empty.
    const QStringList solutions = QMAVExportTools::solutionsForRatio(QMAVBuilder::sharedInstance().preViewRatio());
    if (!solutions.isEmpty())
        m_solutionBox->setTextList(solutions);
    m_solutionBox->setTitle(m_solutionBox->textList().value(0));

    // The first free numbered name in the default folder; computed once.
    m_nameEditField->setText(QMAVExportTools::uniqueFileName(AppSettings::exportFileDir(), m_nameEditField->text()));
    // textEdited fires only on typing, not on setText, so the first key pressed after an error
    // clears the red border and the note.
    connect(m_nameEditField, &QLineEdit::textEdited, this, [this] { markNameInvalid(false); });
}

void QMAVExportWindow::setExportType(int exportType)
{
    m_exportType = exportType;
    // Values 0 and 1 switch the tab and the list. Value 2 keeps the list but shows M4A and hides
    // the resolution row. Any other value is only stored.
    switch (exportType) {
    case 0:
        showFormatMode();
        break;
    case 1:
        showDeviceMode();
        break;
    case 2:
        m_formatBox->setTitle(QStringLiteral("M4A"));
        setSolutionVisible(false);
        break;
    default:
        break;
    }
}

void QMAVExportWindow::showFormatMode()
{
    styleTab(m_formatBtn, true);
    styleTab(m_DeviceBtn, false);
    m_formatBox->setIconImage(QString());
    m_formatBox->setTitle(QStringLiteral("MP4"));
    m_formatBox->setTextList(m_formatArray);
    // Clearing the image list is what marks format mode for chosenParameter.
    m_formatBox->setImageList({});
}

void QMAVExportWindow::showDeviceMode()
{
    styleTab(m_formatBtn, false);
    styleTab(m_DeviceBtn, true);
    m_formatBox->setIconImage(m_deviceIconArray.value(0));
    m_formatBox->setTitle(m_deviceArray.value(0));
    m_formatBox->setTextList(m_deviceArray);
    // A non-empty image list marks device mode; chosenParameter then stores the device and clears
    // the format.
    m_formatBox->setImageList(m_deviceIconArray);
}

void QMAVExportWindow::setSolutionVisible(bool visible)
{
    m_solutionBox->setVisible(visible);
    m_solutionField->setVisible(visible);
}

void QMAVExportWindow::markNameInvalid(bool invalid)
{
    // This only colours the border. onExportAction sets and shows the note text, and the note is
    // hidden here when the mark is lifted.
    m_nameBgView->setBorderColor(invalid ? QColor(221, 48, 48) : kLabelColor);
    if (!invalid)
        m_nameNoteField->hide();
}

void QMAVExportWindow::onSelectFormatAction(QMHoverButton *sender)
{
    if (!sender)
        return;
    // Tags other than 0 and 1 change nothing.
    if (sender->tag() == 0)
        showFormatMode();
    else if (sender->tag() == 1)
        showDeviceMode();
    else
        return;
    // Any tab switch shows the resolution row again, since both modes start on a video entry: MP4
    // or the first device.
    setSolutionVisible(true);
}

void QMAVExportWindow::positionChosen(const QString &text)
{
    QString folder;
    // The texts are matched against the same translated entries that setTextList was given; an
    // unmatched text leaves the folder as it was.
    if (text == kDefaultFolderEntry)
        folder = AppSettings::exportFileDir();
    else if (text == AppSettings::GetAppLang(QStringLiteral("Documents")))
        folder = AppSettings::documentDir();
    else if (text == AppSettings::GetAppLang(QStringLiteral("Downloads")))
        folder = AppSettings::downloadDir();
    else if (text == AppSettings::GetAppLang(QStringLiteral("Desktop")))
        folder = AppSettings::desktopDir();
    else if (text == AppSettings::GetAppLang(QStringLiteral("Others"))) {
        QMAVEditTools::instance().setOpenWorkType(1);
        folder = m_folderChooser ? m_folderChooser(AppSettings::documentDir()) : QString();
        // Cancelled: the box goes back to the folder it showed, never to the entry's text.
        if (folder.isEmpty())
            folder = m_lastFolder;
    } else {
        return;
    }
    // Remembered so that a later cancelled Others choice returns to this folder.
    m_lastFolder = folder;
    m_positionBox->setTitle(folder);
}

void QMAVExportWindow::formatChosen(const QString &text)
{
    // Device names never equal M4A, so choosing a device keeps the resolution row.
    setSolutionVisible(text != QLatin1String("M4A"));
}

void QMAVExportWindow::onCancelAction()
{
    // This only dismisses the dialog; the held record stays as the previous export left it.
    dismissWindow();
}

QMAVExportParameter QMAVExportWindow::chosenParameter() const
{
    // Starts from the held record, so fields the dialog does not show keep the previous export's
    // values.
    QMAVExportParameter parameter = QMAVExportTools::tools().parameter();
    parameter.setFileName(m_nameEditField->text());
    parameter.setOutputPath(m_positionBox->shownText());
    parameter.setSolution(m_solutionBox->shownText());
    // Example: in device mode with Android chosen, Android is stored as the device with an empty
    // format, which outputExtension turns into mp4. In format mode with MOV chosen, MOV is stored.
    if (!m_formatBox->imageList().isEmpty()) {
        parameter.setFormatDevice(m_formatBox->shownText());
        parameter.setFormat(QString());
    } else {
        parameter.setFormat(m_formatBox->shownText());
    }
    return parameter;
}

void QMAVExportWindow::onExportAction()
{
    const QString name = m_nameEditField->text();
    // A bad name only gets the red border; no note text is shown for it.
    if (!QMAVExportTools::isPlainFileName(name)) {
        markNameInvalid(true);
        m_nameEditField->setFocus();
        return;
    }
    const QMAVExportParameter parameter = chosenParameter();
    // The writer never replaces a file: a taken name is said here, where another can be typed.
    const QFileInfo target(QMAVExportTools::outputFilePath(parameter));
    // QFileInfo::exists is false for a link whose target is gone, so isSymLink is checked too, and
    // such a name is refused.
    if (target.exists() || target.isSymLink()) {
        markNameInvalid(true);
        m_nameNoteField->setText(AppSettings::GetAppLang(QStringLiteral("export_name_taken"))
                                     .replace(QStringLiteral("{0}"), target.fileName()));
        m_nameNoteField->show();
        m_nameEditField->setFocus();
        m_nameEditField->selectAll();
        return;
    }
    // Files may have gone since the dialog opened (or since the user agreed to do without some).
    const QStringList missing = QMMissingMedia::missingFiles(QMTrackManager::trackManager().tracklists());
    // The question comes only when a file is missing that the user has not yet accepted; if every
    // missing file was already accepted, the export goes on.
    const bool newlyMissing = std::any_of(missing.begin(), missing.end(), [this](const QString &path) {
        return !m_acceptedMissing.contains(path);
    });
    if (newlyMissing && questionAsker()) {
        QPointer<QMAVExportWindow> self = this;
        // On yes, the accepted list becomes this list and the whole check runs again, so a name
        // taken in the meantime is still caught. A no, a destroyed window or a dismissed dialog
        // stops here.
        questionAsker()(this, QMMissingMedia::exportQuestion(missing), [self, missing](bool yes) {
            if (!yes || !self || self->isDismissed())
                return;
            self->m_acceptedMissing = missing;
            self->onExportAction();
        });
        return;
    }
    startExport(parameter);
}

void QMAVExportWindow::startExport(const QMAVExportParameter &parameter)
{
    dismissWindow();
    QMAVExportTools::tools().parameter() = parameter;   // the held record itself, as its readers hold it
    // The record must be stored before this call. The OK action set in showExportWindowWithMode
    // opens the progress window, which copies the held record as it loads. The argument 1 goes to
    // that action, which ignores it.
    sendOkAction(1);
}
