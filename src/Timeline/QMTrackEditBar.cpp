/*
 * Builds the row of edit buttons above the timeline, lays them out and keeps their enabled look in
 * step with the shared timeline commands object. buildInterface creates the widgets. awakeFromNib
 * gives them their images and actions, connects the selection and export-state signals of the
 * commands to loadEditBar, and applies the language texts. The buttons only forward to the
 * commands, and the export button forwards to a single opener stored for all bars.
 */
#include "Timeline/QMTrackEditBar.h"

#include "Widgets/QMColorView.h"
#include "Widgets/QMHoverButton2.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Timeline/QMTimelineIcons.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Controls/QMIconLook.h"

#include <algorithm>

namespace {

constexpr int kBarButtonSize = 22;
constexpr int kSpacing = 10;
constexpr int kLeftMargin = 14;
constexpr int kExportWidth = 92;
constexpr int kExportHeight = 26;
// Room left and right of the export button's picture and title, beyond the button's own padding.
constexpr int kExportTitleMargin = 12;

// A function-local static, so one opener is shared by every edit bar and stays empty until
// setExportOpener is called.
QMTrackEditBar::ExportOpener &exportOpener()
{
    static QMTrackEditBar::ExportOpener opener;
    return opener;
}

} // namespace

QMTrackEditBar::QMTrackEditBar(QWidget *parent)
    : QWidget(parent)
{
}

QMTrackEditBar::~QMTrackEditBar() = default;

void QMTrackEditBar::setExportOpener(ExportOpener opener)
{
    exportOpener() = std::move(opener);
}

QMTimelineCommands &QMTrackEditBar::commands() const
{
    return QMTrackManager::trackManager().commands();
}

void QMTrackEditBar::buildInterface()
{
    QMNibView::buildInterface();
    // Every small button is made the same way: loaded for the nib, named and given a fixed 22 × 22
    // size that layoutButtons relies on.
    auto button = [this](const char *objectName) {
        auto *made = loadForNib<QMHoverButton2>(this);
        made->setObjectName(QLatin1String(objectName));
        made->setFixedSize(kBarButtonSize, kBarButtonSize);
        return made;
    };
    m_trackCancelBtn = button("trackCancelBtn");
    m_trackRecoverBtn = button("trackRecoverBtn");
    m_trackLIneView1 = new QMColorView(this);
    m_trackEditBtn = button("trackEditBtn");
    m_trackTrimBtn = button("trackTrimBtn");
    m_trackDeleteBtn = button("trackDeleteBtn");
    m_trackCutBtn = button("trackCutBtn");
    m_trackGaussEditBtn = button("trackGaussEditBtn");
    m_trackLineview2 = new QMColorView(this);
    m_dragTrack = button("dragTrack");
    // The export button is a QMHoverButton rather than a QMHoverButton2. It gets its own size,
    // which langrageChange later widens to fit its title.
    m_trackExportBtn = loadForNib<QMHoverButton>(this);
    m_trackExportBtn->setObjectName(QStringLiteral("trackExportBtn"));
    m_trackExportBtn->setFixedSize(kExportWidth, kExportHeight);
}

void QMTrackEditBar::awakeFromNib()
{
    QMNibView::awakeFromNib();
    setTrackEditView();
    m_trackCancelBtn->setAction([this](QMHoverButton *) { actionForCancel(); });
    m_trackRecoverBtn->setAction([this](QMHoverButton *) { actionForRecover(); });
    m_trackEditBtn->setAction([this](QMHoverButton *) { actionForEdit(); });
    m_trackTrimBtn->setAction([this](QMHoverButton *) { actionForTrim(); });
    m_trackDeleteBtn->setAction([this](QMHoverButton *) { actionForDelete(); });
    m_trackCutBtn->setAction([this](QMHoverButton *) { actionForCut(); });
    m_trackGaussEditBtn->setAction([this](QMHoverButton *) { actionForMasic(); });
    // The actions are set after setTrackEditView, once the buttons have their images.
    m_trackExportBtn->setAction([this](QMHoverButton *) { actionForExport(); });
    // The export button starts off, with its disabled look.
    m_trackExportBtn->setEnabledToAlpha(false);
    QMTimelineCommands &owner = commands();
    // Both signals lead to a full refresh of the enabled state rather than an update of single
    // buttons.
    connect(&owner, &QMTimelineCommands::selectionChanged, this, [this] { loadEditBar(); });
    connect(&owner, &QMTimelineCommands::exportEnabledChanged, this, [this] { loadEditBar(); });
    // langrageChange also sizes the export button and lays the row out, so it must run before the
    // bar is first shown.
    langrageChange();
    loadEditBar();
}

void QMTrackEditBar::setTrackEditView()
{
    // Both separator lines share one opaque grey.
    const QColor line = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f);
    m_trackLIneView1->setColor(line);
    m_trackLineview2->setColor(line);
    QMIconLook::apply(m_trackCancelBtn, QStringLiteral("trackCancel"), QMTimelineIcons::image);
    QMIconLook::apply(m_trackRecoverBtn, QStringLiteral("trackRecover"), QMTimelineIcons::image);
    QMIconLook::apply(m_trackEditBtn, QStringLiteral("trackEdit"), QMTimelineIcons::image);
    QMIconLook::apply(m_trackTrimBtn, QStringLiteral("trackSplit"), QMTimelineIcons::image);
    QMIconLook::apply(m_trackDeleteBtn, QStringLiteral("trackDelete"), QMTimelineIcons::image);
    QMIconLook::apply(m_trackCutBtn, QStringLiteral("trackCrop"), QMTimelineIcons::image);
    QMIconLook::apply(m_trackGaussEditBtn, QStringLiteral("trackGauss"), QMTimelineIcons::image);
    QMIconLook::apply(m_dragTrack, QStringLiteral("trackDrag"), QMTimelineIcons::image);
    // The drag hint is no command: it only explains.
    m_dragTrack->setFocusPolicy(Qt::NoFocus);
    QMIconLook::apply(m_trackExportBtn, QStringLiteral("trackExport"), QMTimelineIcons::image);
    m_trackExportBtn->setTitleColor(Qt::white);
    m_trackExportBtn->setTitleHoverColor(QColor(98, 164, 224));
    m_trackExportBtn->setTitleDownColor(QColor(98, 164, 224));
    m_trackExportBtn->setHasBorder(true);
    m_trackExportBtn->setBorderColor(QColor(90, 90, 90));
    m_trackExportBtn->setBorderHoverColor(QColor(98, 164, 224));
    m_trackExportBtn->setBorderDownColor(QColor(98, 164, 224));
    m_trackExportBtn->setBorderRadius(4.0);
    m_trackExportBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("export")));
}

void QMTrackEditBar::langrageChange()
{
    m_trackExportBtn->setTitle(AppSettings::GetAppLang(QStringLiteral("export")));
    // The button takes the width of its title in every language, with room on both sides.
    m_trackExportBtn->setFixedSize(std::max(kExportWidth, m_trackExportBtn->sizeHint().width() + kExportTitleMargin),
                                   kExportHeight);
    // The layout is redone because the export button's position depends on its new width.
    layoutButtons();
    const struct { QMHoverButton *button; const char *key; } tips[] = {
        {m_trackEditBtn, "edit"}, {m_trackTrimBtn, "split"},          {m_trackDeleteBtn, "delete"},
        {m_trackCutBtn, "crop"},  {m_dragTrack, "drag_to_track"},     {m_trackExportBtn, "export"},
        {m_trackGaussEditBtn, "blur_areas"},
        // Always disabled: their tips say so.
        {m_trackCancelBtn, "undo_unavailable"}, {m_trackRecoverBtn, "redo_unavailable"},
    };
    // Each tooltip is looked up by its key in the current application language.
    for (const auto &tip : tips)
        tip.button->setToolTip(AppSettings::GetAppLang(QLatin1String(tip.key)));
}

void QMTrackEditBar::loadEditBar()
{
    const QMTimelineCommands::EditBar bar = commands().editBar();
    // Undo and redo are disabled on every refresh, whatever the commands say.
    m_trackCancelBtn->setEnabledToAlpha(false);
    m_trackRecoverBtn->setEnabledToAlpha(false);
    m_trackEditBtn->setEnabledToAlpha(bar.edit);
    m_trackTrimBtn->setEnabledToAlpha(bar.split);
    m_trackDeleteBtn->setEnabledToAlpha(bar.remove);
    m_trackCutBtn->setEnabledToAlpha(bar.crop);
    m_trackGaussEditBtn->setEnabledToAlpha(bar.blur);
    m_trackExportBtn->setEnabledToAlpha(commands().exportEnabled());
}

void QMTrackEditBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

// Places the widgets left to right from x 14: each button takes 22 + 10 and each separator 1 + 10.
// This puts cancel at 14, recover at 46, the first line at 78, edit at 89, trim at 121, delete at
// 153, crop at 185, blur at 217, the second line at 249 and the drag hint at 260, leaving x at
// 292.
void QMTrackEditBar::layoutButtons()
{
    const int centreY = height() / 2;
    int x = kLeftMargin;
    auto place = [&](QWidget *widget) {
        widget->move(x, centreY - widget->height() / 2);
        x += widget->width() + kSpacing;
    };
    auto line = [&](QMColorView *view) {
        // Each separator is a 1-pixel-wide, 18-pixel-tall line centred on the bar.
        view->setGeometry(x, centreY - 9, 1, 18);
        x += 1 + kSpacing;
    };
    place(m_trackCancelBtn);
    place(m_trackRecoverBtn);
    line(m_trackLIneView1);
    place(m_trackEditBtn);
    place(m_trackTrimBtn);
    place(m_trackDeleteBtn);
    place(m_trackCutBtn);
    place(m_trackGaussEditBtn);
    line(m_trackLineview2);
    place(m_dragTrack);
    // The export button is right-aligned, at width - 92 = 508 for a 600-pixel bar with the minimum
    // button width. When the bar is too narrow, it stays just after the drag hint instead of
    // overlapping it.
    m_trackExportBtn->move(std::max(x, width() - m_trackExportBtn->width()), centreY - kExportHeight / 2);
}

// ---- Actions ------------------------------------------------------------------------------

void QMTrackEditBar::actionForEdit()
{
    // Does nothing when no clip is selected. Otherwise it opens the Settings panel for the held
    // clip.
    if (const QMAVBaseItemPtr held = commands().selectedItem())
        commands().beginEdit(held, QMTimelineCommands::EditPanel::Settings);
}

void QMTrackEditBar::actionForTrim()
{
    // The commands split the selected clip; the notification only tells of it.
    if (commands().splitSelected(commands().playheadSeconds()))
        NotificationCenter::defaultCenter().postNotificationName(NotificationNames::KNtificationTrimItemSelected);
}

void QMTrackEditBar::actionForDelete()
{
    commands().deleteItem();
}

void QMTrackEditBar::actionForCut()
{
    if (const QMAVBaseItemPtr held = commands().selectedItem())
        commands().beginEdit(held, QMTimelineCommands::EditPanel::Crop);
}

void QMTrackEditBar::actionForMasic()
{
    if (const QMAVBaseItemPtr held = commands().selectedItem())
        commands().beginEdit(held, QMTimelineCommands::EditPanel::Blur);
}

void QMTrackEditBar::actionForExport()
{
    // Copies the opener and calls it only when one has been installed, passing the bar's top-level
    // window.
    if (const ExportOpener opener = exportOpener())
        opener(window());
}
