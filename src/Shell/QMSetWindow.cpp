/*
 * Builds and runs the settings dialog. buildInterface makes the headings, the two close-behaviour
 * radios, the interval combo box and six ratio radios, and lays them out in three indented
 * sections. awakeFromNib then fills in translated texts, radio images and the current values read
 * from AppSettings, so it relies on buildInterface having run first. Every click writes its
 * setting to AppSettings at once and then redraws its radio group from that value, so the dialog
 * keeps no pending state. The ratio radios share the list m_ratioButtons, which
 * configButton_withTitle_tag fills and setRatioButtonOnWithTag walks.
 */
#include "Shell/QMSetWindow.h"

#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMColorView.h"
#include "Widgets/QMWindowTitleBarView.h"
#include "Utils/AppSettings.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMDialogLook.h"
#include "Utils/ResourceFolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Loads a new pixmap from the resource folder's image of that name on every call, so giveRadioLook
// loads four pixmaps per button.
QPixmap pixmapNamed(const char *name)
{
    return QPixmap::fromImage(ResourceFolder::imageNamed(QString::fromLatin1(name)));
}

constexpr int kRadioHeight = 24;
constexpr int kSectionIndent = 20;
constexpr int kSectionGap = 6;
} // namespace

QMSetWindow::QMSetWindow(QWidget *parent)
    : QMBaseWindow(parent)
{
}

QMSetWindow::~QMSetWindow() = default;

QMSetWindow *QMSetWindow::showOver(QWidget *supView, const QSize &size)
{
    return dialogOver<QMSetWindow>(supView, size);
}

// These are strings because the combo box shows and hands back text, and saveTime receives the
// chosen string as it is.
QStringList QMSetWindow::minuteEntries()
{
    return {QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("45"),
            QStringLiteral("60")};
}

QMWindowTitleBarView *QMSetWindow::titleBarView() const
{
    return titleBar();
}

void QMSetWindow::buildInterface()
{
    QMBaseWindow::buildInterface();
    m_backgroundView = QMDialogLook::addBody(this, QString());

    // Section headings are bold 14-point labels; section() later sets their alignment to left.
    auto heading = [this] {
        QLabel *label = QMDialogLook::plainLabel(m_backgroundView, 14);
        label->setFont(QMDialogLook::systemFont(14, true));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    // Each radio gets an object name and a fixed height so that both rows line up; its images and
    // colours come later from giveRadioLook.
    auto radio = [this](const char *name) {
        auto *button = loadForNib<QMCheckHoverButton>(m_backgroundView);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedHeight(kRadioHeight);
        button->setTitleFont(QMDialogLook::systemFont(13));
        return button;
    };

    m_tnterfaceLabel = heading();
    m_closeInterfaceLabel = QMDialogLook::plainLabel(m_backgroundView, 13);
    m_hideTaskbarNotification = radio("hideTaskbarNotification");
    m_extitBtn = radio("extitBtn");
    m_saveLabel = heading();
    m_minuteLabel = QMDialogLook::plainLabel(m_backgroundView, 13);
    m_minuteBOx = loadForNib<QMComboBox>(m_backgroundView);
    m_minuteBOx->setObjectName(QStringLiteral("minuteBOx"));
    m_minuteBOx->setFixedSize(90, 30);
    m_automoatcallLabel = QMDialogLook::plainLabel(m_backgroundView, 13);
    m_ratioLabel = heading();
    m_ratioNoneBtn = radio("ratioNoneBtn");
    m_ratio169Btn = radio("ratio169Btn");
    m_ratio43Btn = radio("ratio43Btn");
    m_ratio916Btn = radio("ratio916Btn");
    m_ratio34Btn = radio("ratio34Btn");
    m_ratio11Btn = radio("ratio11Btn");

    // Actions receive the sender as the base QMHoverButton, so each is cast back; every sender
    // here was created as a QMCheckHoverButton.
    m_hideTaskbarNotification->setAction(
        [this](QMHoverButton *sender) { actionForHideTaskbarNotifacation(static_cast<QMCheckHoverButton *>(sender)); });
    m_extitBtn->setAction(
        [this](QMHoverButton *sender) { actionForExitProgram(static_cast<QMCheckHoverButton *>(sender)); });
    // All six ratio buttons share one handler, which tells them apart only by the tag set in
    // awakeFromNib.
    for (QMCheckHoverButton *button :
         {m_ratioNoneBtn, m_ratio169Btn, m_ratio43Btn, m_ratio916Btn, m_ratio34Btn, m_ratio11Btn})
        button->setAction(
            [this](QMHoverButton *sender) { actionForRatioSelect(static_cast<QMCheckHoverButton *>(sender)); });

    // Each heading stands above its settings, which get the dialog's whole
    // width: long texts of some languages then fit without being cut.
    auto *column = new QVBoxLayout(m_backgroundView);
    column->setContentsMargins(30, 22, 30, 16);
    column->setSpacing(6);
    // Adds the heading to the column and returns a new indented sub-layout for that section's
    // rows.
    auto section = [column](QLabel *heading) {
        heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(heading);
        auto *settings = new QVBoxLayout;
        settings->setContentsMargins(kSectionIndent, 0, 0, 0);
        settings->setSpacing(4);
        column->addLayout(settings);
        return settings;
    };

    QVBoxLayout *closing = section(m_tnterfaceLabel);
    closing->addWidget(m_closeInterfaceLabel);
    closing->addWidget(m_hideTaskbarNotification, 0, Qt::AlignLeft);
    closing->addWidget(m_extitBtn, 0, Qt::AlignLeft);
    column->addSpacing(kSectionGap);

    // The trailing stretch keeps the label, box and unit packed at the left instead of spread
    // across the width.
    auto *interval = new QHBoxLayout;
    interval->setSpacing(10);
    interval->addWidget(m_minuteLabel);
    interval->addWidget(m_minuteBOx);
    interval->addWidget(m_automoatcallLabel);
    interval->addStretch(1);
    section(m_saveLabel)->addLayout(interval);
    column->addSpacing(kSectionGap);

    // "None" on a line of its own (its translations run up to three times the
    // English length), the five ratios on the next.
    QVBoxLayout *ratio = section(m_ratioLabel);
    ratio->addWidget(m_ratioNoneBtn, 0, Qt::AlignLeft);
    auto *ratios = new QHBoxLayout;
    ratios->setSpacing(16);
    for (QMCheckHoverButton *button : {m_ratio169Btn, m_ratio43Btn, m_ratio916Btn, m_ratio34Btn, m_ratio11Btn})
        ratios->addWidget(button);
    ratios->addStretch(1);
    ratio->addLayout(ratios);
    column->addStretch(1);
}

// The title keeps the same grey in normal, hover and pressed states, so only the image changes:
// the plain radio when off or hovered, the highlighted one when pressed or checked.
void QMSetWindow::giveRadioLook(QMCheckHoverButton *button)
{
    const QColor grey = QMDialogLook::textColor();
    button->setTitleColor(grey);
    button->setTitleHoverColor(grey);
    button->setTitleDownColor(grey);
    button->setImage(pixmapNamed("radio"));
    button->setHoverImage(pixmapNamed("radio"));
    button->setDownImage(pixmapNamed("radioHover"));
    button->setCheckOnImage(pixmapNamed("radioHover"));
}

void QMSetWindow::awakeFromNib()
{
    QMBaseWindow::awakeFromNib();
    setTitle(AppSettings::GetAppLang("settings"));
    m_tnterfaceLabel->setText(AppSettings::GetAppLang("interface"));
    m_closeInterfaceLabel->setText(AppSettings::GetAppLang("when_closing_the_interface"));
    m_automoatcallLabel->setText(AppSettings::GetAppLang("minute"));
    m_minuteLabel->setText(AppSettings::GetAppLang("automatically_save_every"));
    m_saveLabel->setText(AppSettings::GetAppLang("save_project"));
    m_ratioLabel->setText(AppSettings::GetAppLang("default_ar"));

    giveRadioLook(m_hideTaskbarNotification);
    giveRadioLook(m_extitBtn);
    m_hideTaskbarNotification->setTitle(AppSettings::GetAppLang("hide_the_taskbar_notification_area_do_not_exit_the_program"));
    m_extitBtn->setTitle(AppSettings::GetAppLang("exit_the_program"));
    // Shows the stored close behaviour; exactly one of the two radios ends up on.
    showCloseBehaviour(AppSettings::closeWindowExitProgram());

    m_minuteBOx->setSuperWindow(this);
    m_minuteBOx->setArrowImageName(QStringLiteral("arrowList"));
    m_minuteBOx->setHoverArrowImageName(QStringLiteral("arrowListHover"));
    m_minuteBOx->setNormalBorderColor(QColor::fromRgbF(0.48f, 0.48f, 0.48f));
    m_minuteBOx->setHoverBorderColor(QColor(95, 162, 226));
    m_minuteBOx->setTitleColor(QColor(85, 102, 118));
    m_minuteBOx->setTitleFont(QMDialogLook::systemFont(14));
    // The box opens on the stored interval. Picking an entry writes that string straight to
    // AppSettings, and the callback ignores its second argument.
    m_minuteBOx->setTitle(AppSettings::getSaveTime());
    m_minuteBOx->setTextList(minuteEntries());
    m_minuteBOx->setSelectedBlock([](const QString &minutes, const QString &) { AppSettings::saveTime(minutes); });

    // Tags are the ratio codes that get stored, not positions in the row: 16:9 is 0, 9:16 is 1,
    // 4:3 is 2, 3:4 is 3, 1:1 is 4 and None is -1. For example, a stored 2 turns on the 4 : 3
    // button.
    configButton_withTitle_tag(m_ratioNoneBtn, AppSettings::GetAppLang("none"), -1);
    configButton_withTitle_tag(m_ratio169Btn, QStringLiteral("16 : 9"), 0);
    configButton_withTitle_tag(m_ratio43Btn, QStringLiteral("4 : 3"), 2);
    configButton_withTitle_tag(m_ratio916Btn, QStringLiteral("9 : 16"), 1);
    configButton_withTitle_tag(m_ratio34Btn, QStringLiteral("3 : 4"), 3);
    configButton_withTitle_tag(m_ratio11Btn, QStringLiteral("1 : 1"), 4);
    // This must follow the six calls above, because it only walks buttons already listed. A stored
    // value that matches no tag leaves every ratio button off.
    setRatioButtonOnWithTag(AppSettings::defaultFrameRatio());
}

void QMSetWindow::configButton_withTitle_tag(QMCheckHoverButton *button, const QString &title, int tag)
{
    // A null button is skipped and never listed; each call appends, so configuring a button twice
    // lists it twice.
    if (!button)
        return;
    button->setTag(tag);
    button->setTitle(title);
    giveRadioLook(button);
    m_ratioButtons.append(button);
}

void QMSetWindow::setRatioButtonOnWithTag(int tag)
{
    // Sets every listed button, not just the old and new choice; with tag 0, 16 : 9 goes on and
    // the other five go off.
    for (QMCheckHoverButton *button : std::as_const(m_ratioButtons))
        button->setState(button->tag() == tag ? QMCheckHoverButton::On : QMCheckHoverButton::Off);
}

// The two close radios exclude each other: true turns exit on and hide off, and false does the
// reverse.
void QMSetWindow::showCloseBehaviour(bool exitProgram)
{
    m_extitBtn->setState(exitProgram ? QMCheckHoverButton::On : QMCheckHoverButton::Off);
    m_hideTaskbarNotification->setState(exitProgram ? QMCheckHoverButton::Off : QMCheckHoverButton::On);
}

void QMSetWindow::actionForHideTaskbarNotifacation(QMCheckHoverButton *)
{
    // Stores first, then redraws from the value, so clicking the radio that is already on rewrites
    // the same value and changes nothing visible.
    AppSettings::setCloseWindowExitProgra(false);
    showCloseBehaviour(false);
}

void QMSetWindow::actionForExitProgram(QMCheckHoverButton *)
{
    AppSettings::setCloseWindowExitProgra(true);
    showCloseBehaviour(true);
}

void QMSetWindow::actionForRatioSelect(QMCheckHoverButton *sender)
{
    if (!sender)
        return;
    // The tag is stored as the frame ratio code, so choosing None stores -1.
    setRatioButtonOnWithTag(sender->tag());
    AppSettings::setDefaultFrameRatio(qint32(sender->tag()));
}
