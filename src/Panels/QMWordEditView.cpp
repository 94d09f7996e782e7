/*
 * Edit panel for a rich-text title. Its upper part is a style area with font family and size
 * boxes, bold, italic and underline toggles, and a colour button with a quick list, plus "more"
 * buttons that open the system font and colour dialogs; below it is a motion tab with its chooser.
 * The controls act on one target layer, m_subEditItem. It starts as the title's first text layer
 * and is replaced whenever a NotificationEidtText arrives. When the target is not a text layer, a
 * cover view hides the style area, but motions still apply to any stack layer. Each style change
 * writes into the layer, notes a live change and posts NotificationEidtTextChange.
 */
#include "Panels/QMWordEditView.h"

#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton2.h"
#include "Widgets/QMNibView.h"
#include "Model/QMImageMotionEntity.h"
#include "Model/QMPlistHelper.h"
#include "Panels/QMEditFooter.h"
#include "Panels/QMEditPanelRules.h"
#include "Panels/QMMotionEditView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Controls/QMComboBox.h"
#include "Controls/QMDialogLook.h"
#include "Controls/QMEnabledButton.h"
#include "Controls/QMMenuTableView.h"
#include "Controls/QMNotMouseEventView.h"
#include "Utils/ResourceFolder.h"
#include "Utils/ToolFont.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {

// The height of each style row; kStyleHeight is the height of the whole style area, and the motion
// part starts below it.
constexpr int kRowHeight = 30;
constexpr int kStyleHeight = 250;

// Closes a font or colour panel on a left press or release in any other
// window of the program, and when another program becomes active (the nearest
// a Linux desktop offers to watching its presses). Gone with its panel.
class OutsidePressCloser : public QObject
{
public:
    // The object name lets closeOnOutsidePress find a closer already attached to a panel.
    static inline const QString kName = QStringLiteral("outsidePressCloser");
    // With the panel as its QObject parent, the closer is deleted together with the panel.
    explicit OutsidePressCloser(QWidget *panel)
        : QObject(panel)
        , m_panel(panel)
    {
        setObjectName(kName);
        // An application-wide filter sees the mouse events of every widget in the program.
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // When the program stops being active, a visible panel is closed.
            if (state != Qt::ApplicationActive && m_panel->isVisible())
                m_panel->close();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        // Only presses and releases on widgets count, and only while the panel is open.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && watched->isWidgetType()
            && m_panel->isVisible()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            auto *target = static_cast<QWidget *>(watched);
            // A click in the panel's own window passes through, while a left click anywhere else
            // closes it. For example, clicking the size box closes an open font panel, but picking
            // in the font panel's own list does not.
            if (mouse->button() == Qt::LeftButton && target->window() != m_panel)
                m_panel->close();
        }
        return false; // the event goes on unchanged
    }

private:
    QWidget *m_panel;
};

// Gives a combo box the panel's shared look and ties its list to the given top-level window.
void styleBox(QMComboBox *box, QWidget *window)
{
    box->setSuperWindow(window);
    box->setArrowImageName(QStringLiteral("arrowList"));
    box->setHoverArrowImageName(QStringLiteral("arrowListHover"));
    box->setNormalBorderColor(QColor(101, 101, 101));
    box->setHoverBorderColor(QColor(98, 164, 224));
    box->setTitleColor(QColor(170, 170, 170));
    box->setColor(QColor(15, 15, 15));
    box->setEnableColor(QColor(15, 15, 15));
    box->setTitleFont(QMDialogLook::systemFont(14));
    box->setEnable(true);
}

void styleMoreButton(QMHoverButton *button)
{
    button->setTitleColor(QColor(170, 170, 170));
    button->setTitleHoverColor(QColor(98, 164, 224));
    button->setTitleDownColor(QColor(98, 164, 224));
    button->setTitleFont(QMDialogLook::systemFont(13));
}

// The whole frame is centred in the primary screen's available area; with no screen the window
// stays where it is.
void centreOnScreen(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace

QMWordEditView::QMWordEditView(QWidget *parent)
    : QMBasicEditView(parent)
{
}

QMWordEditView::~QMWordEditView()
{
    // The system panels are top-level windows; they go with the edit.
    if (m_fontPanel)
        delete m_fontPanel.data();
    if (m_colorPanel)
        delete m_colorPanel.data();
}

void QMWordEditView::buildInterface()
{
    QMBasicEditView::buildInterface();
    m_styleArea = new QWidget(this);
    m_basicSettingsLabel = makeCaption(m_styleArea);
    m_fontsLabel = makeCaption(m_styleArea);
    m_sizeLabel = makeCaption(m_styleArea);
    m_typeLabel = makeCaption(m_styleArea);
    m_colorLabel = makeCaption(m_styleArea);
    m_fontsBtn = loadForNib<QMComboBox>(m_styleArea);
    m_sizeBtn = loadForNib<QMComboBox>(m_styleArea);
    m_sizeMoreBtn = loadForNib<QMHoverButton>(m_styleArea);
    m_boldBtn = makeIconButton(m_styleArea, QStringLiteral("bolder"));
    m_italicBtn = makeIconButton(m_styleArea, QStringLiteral("italic"));
    m_underlineBtn = makeIconButton(m_styleArea, QStringLiteral("underline"));
    m_colorBtn = loadForNib<QMHoverButton>(m_styleArea);
    // The swatch sits inside the colour button and lets mouse events through, so clicking it still
    // presses the button.
    m_subColorView = new QMColorView(m_colorBtn);
    m_subColorView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_colorMoreBtn = loadForNib<QMHoverButton>(m_styleArea);
    // The cover is a child of the panel itself, not of the style area, so it can be laid over the
    // style area.
    m_imageEditBgView = new QMNotMouseEventView(this);

    m_leftBgView = new QWidget(this);
    m_motionBtn = loadForNib<QMEnabledButton>(m_leftBgView);

    m_footer = new QMEditFooter(this, false);

    m_sizeMoreBtn->setAction([this](QMHoverButton *) { actionForSizemore(); });
    m_colorBtn->setAction([this](QMHoverButton *) { actionForColor(); });
    m_colorMoreBtn->setAction([this](QMHoverButton *) { acrtionForColorMore(); });
    m_boldBtn->setAction([this](QMHoverButton *) { actionFountBold(); });
    m_italicBtn->setAction([this](QMHoverButton *) { actionForFountItalics(); });
    m_underlineBtn->setAction([this](QMHoverButton *) { actionForFountUnderline(); });
    // This footer has no reset action, only Cancel and OK.
    m_footer->setActions({}, [this] { actionForCancel(); }, [this] { actionForSure(); });
}

void QMWordEditView::awakeFromNib()
{
    QMBasicEditView::awakeFromNib();
    loadUI();
    // The motion chooser is made here rather than in buildInterface, so markMotion and layoutParts
    // check that it exists.
    m_motionEditView = loadForNib<QMMotionEditView>(m_leftBgView);
    m_motionEditView->setEditList(QMPlistHelper::instance().imageMotionArray());
    const QPointer<QMWordEditView> panel(this);
    // The chooser keeps this callback; the QPointer makes it do nothing once the panel is gone.
    m_motionEditView->setCheckBlcok([panel](const QMEditBasicEntityPtr &entity) {
        if (panel)
            panel->motionPressed(entity);
    });
    addNotifacation();
    luangrageChange();
}

void QMWordEditView::addNotifacation()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::NotificationEidtText, [this](const Notification &notification) {
        // The notice carries the newly chosen layer in its object, which becomes the target.
        editChange(QMAVBaseItem::fromVariant(notification.object));
    });
    center.addObserver(this, NotificationNames::NotificationLangrageChange,
                       [this](const Notification &) { luangrageChange(); });
}

QMHoverButton *QMWordEditView::sureBtn() const
{
    return m_footer->sureBtn();
}

QMHoverButton *QMWordEditView::cancelBtn() const
{
    return m_footer->cancelBtn();
}

void QMWordEditView::loadUI()
{
    setColor(panelColor());
    m_imageEditBgView->setColor(panelColor());
    m_footer->applyLook();
    auto selectedImage = [](const char *name) {
        return QPixmap::fromImage(ResourceFolder::imageNamed(QString::fromLatin1(name)));
    };
    m_boldBtn->setSelectedImage(selectedImage("bolderHover"));
    m_italicBtn->setSelectedImage(selectedImage("italicHover"));
    m_underlineBtn->setSelectedImage(selectedImage("underlineHover"));
    applyTabLook(m_motionBtn);
    // The motion tab is the only tab, so it is shown as the current one: disabled, with its hover
    // state locked.
    m_motionBtn->setEnabled(false);
    m_motionBtn->setIsHoverStateLock(true);

    // The boxes open their lists in the panel's top-level window.
    QWidget *host = window();
    styleBox(m_sizeBtn, host);
    styleBox(m_fontsBtn, host);
    // The size box shows 14 until a text layer gives its own size.
    m_sizeBtn->setTitle(QStringLiteral("14"));
    m_sizeBtn->setTextList(QMEditPanelRules::fontSizeList());
    const QPointer<QMWordEditView> panel(this);
    // Both boxes hand their choice back through a QPointer, so a pick made after the panel is gone
    // is ignored.
    m_sizeBtn->setSelectedBlock([panel](const QString &text, const QString &) {
        if (panel)
            panel->sizeChosen(text);
    });
    m_fontsBtn->setTextList(ToolFont::avaliableFamilyFontNames());
    m_fontsBtn->setSelectedBlock([panel](const QString &text, const QString &) {
        if (panel)
            panel->familyChosen(text);
    });
    styleMoreButton(m_sizeMoreBtn);
    styleMoreButton(m_colorMoreBtn);
    m_colorBtn->setBorderColor(QColor(101, 101, 101));
    m_colorBtn->setBorderLineWith(1.0);
    m_colorBtn->setBorderHoverColor(QColor(98, 164, 224));
    m_colorBtn->setBorderDownColor(QColor(98, 164, 224));
    m_colorBtn->setHasBorder(true);
    m_colorBtn->setBackgroundColor(QColor(15, 15, 15));
    m_colorBtn->setImage(QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("arrowList"))));
    m_colorBtn->setHoverImage(QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("arrowListHover"))));
    m_colorBtn->setDownImage(QPixmap::fromImage(ResourceFolder::imageNamed(QStringLiteral("arrowListHover"))));
    m_subColorView->setColor(Qt::white);
}

void QMWordEditView::luangrageChange()
{
    m_basicSettingsLabel->setText(lang("basic_settings"));
    m_fontsLabel->setText(lang("fonts"));
    m_sizeLabel->setText(lang("filesize"));
    m_typeLabel->setText(lang("type"));
    m_colorLabel->setText(lang("color"));
    m_footer->retitle();
    m_motionBtn->setTitle(lang("motion"));
    m_sizeMoreBtn->setTitle(lang("app_more"));
    m_colorMoreBtn->setTitle(lang("app_more"));
    m_sizeMoreBtn->setToolTip(lang("more_fonts"));
    m_colorMoreBtn->setToolTip(lang("more_colors"));
    m_colorBtn->setToolTip(lang("text_color"));
    m_boldBtn->setToolTip(lang("bold"));
    m_italicBtn->setToolTip(lang("italic"));
    m_underlineBtn->setToolTip(lang("underline"));
    // Captions and buttons take the widths of their new texts.
    layoutParts();
}

// ---- Binding and target -------------------------------------------------------------------------

void QMWordEditView::setBaseItem(const QMAVBaseItemPtr &item)
{
    setBoundItem(item, false);
    const auto title = std::dynamic_pointer_cast<QMAVRichTextItem>(item);
    const auto layers = title ? title->textArray() : QList<std::shared_ptr<QMAVTextLayerItem>>();
    // The title's first text layer becomes the target. An item that is not a title, or a title
    // with no text layers, leaves no target.
    m_subEditItem = layers.isEmpty() ? QMAVBaseItemPtr() : QMAVBaseItemPtr(layers.first());
    // A title without text layers has nothing the text controls could show.
    setCovered(!textTarget());
    // The toggles, the swatch and both boxes take their state from the target layer; with no
    // target they keep what they showed.
    if (QMAVTextLayerItem *layer = textTarget()) {
        m_boldBtn->setSelected(layer->isBoldFont());
        m_italicBtn->setSelected(layer->isItalicFont());
        m_underlineBtn->setSelected(layer->haveUnderLine());
        m_subColorView->setColor(layer->color());
        m_sizeBtn->setTitle(QMEditPanelRules::fontSizeText(layer->fontSize()));
        m_fontsBtn->setTitle(layer->fontName());
    }
    // The motion chooser marks the target's motion, or 0 when there is no stack layer.
    markMotion();
    takeSnapshot();
}

void QMWordEditView::editChange(const QMAVBaseItemPtr &layer)
{
    // The target can be any layer the notice sends. A non-text layer covers the style controls but
    // can still take a motion.
    m_subEditItem = layer;
    setCovered(!textTarget());
    markMotion();
}

void QMWordEditView::markMotion()
{
    const auto *layer = dynamic_cast<const QMAVBaseStackItem *>(m_subEditItem.get());
    // The chooser does not exist until awakeFromNib; until then nothing is marked.
    if (m_motionEditView)
        m_motionEditView->markMotion(layer ? layer->animationType() : 0);
}

void QMWordEditView::setCovered(bool covered)
{
    m_imageEditBgView->setVisible(covered);
    // Raising keeps the cover above the style widgets that were made after it.
    if (covered)
        m_imageEditBgView->raise();
}

QMAVTextLayerItem *QMWordEditView::textTarget() const
{
    return dynamic_cast<QMAVTextLayerItem *>(m_subEditItem.get());
}

void QMWordEditView::postTextChange()
{
    // The live change is noted first, then everyone listening for text edits is told.
    noteLiveChange();
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationEidtTextChange);
}

// ---- Style --------------------------------------------------------------------------------------

void QMWordEditView::sizeChosen(const QString &text)
{
    QMAVTextLayerItem *layer = textTarget();
    bool ok = false;
    // Text that is not a number changes nothing. For example, "24" sets size 24.0, while "abc"
    // leaves ok false and the method returns early.
    const double size = text.toDouble(&ok);
    if (!layer || !ok)
        return;
    layer->setFontSize(size);
    postTextChange();
}

void QMWordEditView::familyChosen(const QString &family)
{
    QMAVTextLayerItem *layer = textTarget();
    if (!layer)
        return;
    layer->setFontName(family);
    // The family box shows the family just written to the layer.
    m_fontsBtn->setTitle(family);
    postTextChange();
}

void QMWordEditView::actionFountBold()
{
    if (QMAVTextLayerItem *layer = textTarget()) {
        // The toggle is flipped on the layer, and the button then reads the new state back from
        // the layer.
        layer->setIsBoldFont(!layer->isBoldFont());
        m_boldBtn->setSelected(layer->isBoldFont());
        postTextChange();
    }
}

void QMWordEditView::actionForFountItalics()
{
    if (QMAVTextLayerItem *layer = textTarget()) {
        layer->setIsItalicFont(!layer->isItalicFont());
        m_italicBtn->setSelected(layer->isItalicFont());
        postTextChange();
    }
}

void QMWordEditView::actionForFountUnderline()
{
    if (QMAVTextLayerItem *layer = textTarget()) {
        layer->setHaveUnderLine(!layer->haveUnderLine());
        m_underlineBtn->setSelected(layer->haveUnderLine());
        postTextChange();
    }
}

void QMWordEditView::closeOnOutsidePress(QWidget *panel)
{
    // One closer per panel window; a panel opened again keeps its closer.
    if (!panel->findChild<QObject *>(OutsidePressCloser::kName, Qt::FindDirectChildrenOnly))
        new OutsidePressCloser(panel);
}

void QMWordEditView::actionForSizemore()
{
    QMAVTextLayerItem *layer = textTarget();
    if (!layer)
        return;
    if (!m_fontPanel) {
        // The dialog is made once with no parent, so it is a top-level window. NoButtons makes
        // every change apply live through currentFontChanged. Turning off delete-on-close means
        // closing only hides it and m_fontPanel stays valid.
        m_fontPanel = new QFontDialog;
        m_fontPanel->setOption(QFontDialog::NoButtons);
        m_fontPanel->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, [this] { fontSelect(); });
    }
    {
        // Blocking signals while the dialog is loaded with the layer's font keeps that load from
        // coming back through fontSelect as an edit.
        const QSignalBlocker quiet(m_fontPanel);
        m_fontPanel->setCurrentFont(layer->font());
    }
    m_fontPanel->show();
    centreOnScreen(m_fontPanel);
    m_fontPanel->raise();
    m_fontPanel->activateWindow();
    // Attaches the closer that shuts the panel on a click outside it.
    closeOnOutsidePress(m_fontPanel);
}

void QMWordEditView::fontSelect()
{
    // The panel may stay open while the target changes: only a text layer takes a font.
    QMAVTextLayerItem *layer = textTarget();
    if (!layer || !m_fontPanel)
        return;
    const QFont font = m_fontPanel->currentFont();
    layer->setFont(font);
    // The size box follows the chosen font's point size.
    m_sizeBtn->setTitle(QMEditPanelRules::fontSizeText(font.pointSizeF()));
    postTextChange();
}

void QMWordEditView::acrtionForColorMore()
{
    if (!textTarget())
        return;
    if (!m_colorPanel) {
        m_colorPanel = new QColorDialog;
        m_colorPanel->setOption(QColorDialog::NoButtons);
        // Each colour picked in the dialog goes straight into the layer through colorSelect.
        connect(m_colorPanel, &QColorDialog::currentColorChanged, this, [this] { colorSelect(); });
    }
    m_colorPanel->show();
    centreOnScreen(m_colorPanel);
    m_colorPanel->raise();
    m_colorPanel->activateWindow();
    closeOnOutsidePress(m_colorPanel);
}

void QMWordEditView::colorSelect()
{
    QMAVTextLayerItem *layer = textTarget();
    if (!layer || !m_colorPanel)
        return;
    const QColor color = m_colorPanel->currentColor();
    // The swatch and the layer both take the colour, so the button shows what the text now has.
    m_subColorView->setColor(color);
    layer->setColor(color);
    postTextChange();
}

void QMWordEditView::actionForColor()
{
    if (!textTarget())
        return;
    QWidget *host = window();
    // Any list already open is dismissed first, so only one is ever shown.
    if (m_colorList)
        m_colorList->dismissWindow();
    m_colorList = loadForNib<QMMenuTableView>(host);
    m_colorList->setColorList(QMEditPanelRules::namedColors());
    // The list is as tall as the number of named colours needs.
    const int h = QMMenuTableView::heightForEntryCount(int(QMEditPanelRules::namedColors().size()));
    // The button's bottom-left corner is mapped to global coordinates and then into the host
    // window, which puts the list just below the button. It is at least 120 wide.
    const QPoint below = host->mapFromGlobal(m_colorBtn->mapToGlobal(QPoint(0, m_colorBtn->height())));
    m_colorList->setFrame_display(QRect(below.x(), below.y(), std::max(m_colorBtn->width(), 120), h), true);
    m_colorList->show();
    m_colorList->raise();
    m_colorList->makeKeyWindow();
    const QPointer<QMWordEditView> panel(this);
    m_colorList->setSelectedColorBlock([panel](const QColor &color) {
        // The target is looked up when the colour is picked, not when the list opens, so a target
        // changed in between is respected.
        QMAVTextLayerItem *layer = panel ? panel->textTarget() : nullptr;
        if (!layer)
            return;
        panel->m_subColorView->setColor(color);
        layer->setColor(color);
        panel->postTextChange();
    });
}

void QMWordEditView::motionPressed(const QMEditBasicEntityPtr &entity)
{
    // A motion applies to any stack layer, including the non-text layers that editChange can set
    // as the target.
    const auto motion = std::dynamic_pointer_cast<QMImageMotionEntity>(entity);
    auto *layer = dynamic_cast<QMAVBaseStackItem *>(m_subEditItem.get());
    if (!motion || !layer)
        return;
    layer->setAnimationType(int(motion->motionType()));
    noteLiveChange();
    // The notice carries the changed layer as its object.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationAddImageAnimation,
                                                             QMAVBaseItem::toVariant(m_subEditItem));
}

// ---- Footer -------------------------------------------------------------------------------------

void QMWordEditView::resetValue()
{
    // Every layer, the title's picture and their motions go back bit for bit.
    if (baseItem() && hasBinding())
        restoreBinding();
    // After a restore, the chooser marks again the motion the target layer now has.
    markMotion();
}

void QMWordEditView::actionForCancel()
{
    // Cancel goes through the base class's finish, which uses restoreValues; OK uses
    // confirmValues.
    finish(Finish::Cancel);
}

void QMWordEditView::actionForSure()
{
    finish(Finish::OK);
}

void QMWordEditView::restoreValues()
{
    resetValue();
}

void QMWordEditView::confirmValues()
{
    // The player moves to 120/600 of a second, that is 0.2 s, after the title's start; with no
    // bound item nothing moves.
    if (const QMAVBaseItemPtr item = baseItem())
        QMAVVideoPlayer::sharedInstance().seekToTime(item->startTime() + CMTimeMake(120, 600));
}

// ---- Layout -------------------------------------------------------------------------------------

void QMWordEditView::resizeEvent(QResizeEvent *event)
{
    QMBasicEditView::resizeEvent(event);
    layoutParts();
}

void QMWordEditView::layoutParts()
{
    // The guard covers resize events that arrive before buildInterface has made the footer and the
    // other parts.
    if (!m_footer)
        return;
    const int w = width();
    const int left = kSideInset;
    const int right = std::max(left, w - kSideInset);
    m_footer->placeAtBottomOf(this);

    // The text style on top, the motion tab and its chooser below.
    m_styleArea->setGeometry(left, 16, right - left, kStyleHeight);
    const int sw = m_styleArea->width();
    // Captions and the "more" buttons as wide as their texts need, within a third of the row each.
    int captionWidth = 70;
    for (const QLabel *caption : {m_fontsLabel, m_sizeLabel, m_typeLabel, m_colorLabel})
        captionWidth = std::max(captionWidth, caption->fontMetrics().horizontalAdvance(caption->text()) + 8);
    captionWidth = std::min(captionWidth, sw / 3);
    int moreWidth = 50;
    for (const QMHoverButton *more : {m_sizeMoreBtn, m_colorMoreBtn})
        moreWidth = std::max(moreWidth, QFontMetrics(more->font()).horizontalAdvance(more->title()) + 4);
    moreWidth = std::min(moreWidth, sw / 3);
    const int fieldWidth = std::max(40, sw - captionWidth - moreWidth - 8);
    m_basicSettingsLabel->setGeometry(0, 0, sw, 22);
    int y = 34;
    m_fontsLabel->setGeometry(0, y, captionWidth, kRowHeight);
    // The font row has no "more" button, so its box spans the field, the gap and the "more"
    // column.
    m_fontsBtn->setGeometry(captionWidth, y, fieldWidth + moreWidth + 8, kRowHeight);
    y += kRowHeight + 14;
    m_sizeLabel->setGeometry(0, y, captionWidth, kRowHeight);
    m_sizeBtn->setGeometry(captionWidth, y, fieldWidth, kRowHeight);
    // The "more" button sits 8 px to the right of the field.
    m_sizeMoreBtn->setGeometry(captionWidth + fieldWidth + 8, y, moreWidth, kRowHeight);
    y += kRowHeight + 14;
    m_typeLabel->setGeometry(0, y, captionWidth, kRowHeight);
    int x = captionWidth;
    for (QMHoverButton2 *toggle : {m_boldBtn, m_italicBtn, m_underlineBtn}) {
        // The toggles are 28 px squares placed every 40 px, set 1 px down to sit centred in the 30
        // px row.
        toggle->setGeometry(x, y + 1, 28, 28);
        x += 40;
    }
    y += kRowHeight + 14;
    m_colorLabel->setGeometry(0, y, captionWidth, kRowHeight);
    m_colorBtn->setGeometry(captionWidth, y, fieldWidth, kRowHeight);
    // The swatch is inset 6 px inside the button, 12 px shorter than the row and 36 px narrower
    // than the field; with a field of 144 it is 108 by 18.
    m_subColorView->setGeometry(6, 6, std::max(0, fieldWidth - 36), kRowHeight - 12);
    m_colorMoreBtn->setGeometry(captionWidth + fieldWidth + 8, y, moreWidth, kRowHeight);
    // The cover takes the style area's exact geometry, so when shown it hides every style control.
    m_imageEditBgView->setGeometry(m_styleArea->geometry());

    // The motion part starts 8 px below the style area: 16 + 250 + 8 = 274.
    const int chooserTop = 16 + kStyleHeight + 8;
    // It spans the full width down to the footer's top; max(0, …) keeps the height from going
    // negative in a short panel.
    m_leftBgView->setGeometry(0, chooserTop, w, std::max(0, m_footer->y() - chooserTop));
    m_motionBtn->setGeometry(left, 0, right - left, kTabHeight);
    if (m_motionEditView) {
        // 32 below the tab, 27 inside the area's edges, down to its bottom.
        const int top = kTabHeight + 32;
        m_motionEditView->setGeometry(27, top, std::max(0, w - 54), std::max(0, m_leftBgView->height() - top));
    }
}

QMMotionEditView *QMWordEditView::motionEditView() const
{
    // This is null until awakeFromNib has made the chooser.
    return m_motionEditView;
}

QFontDialog *QMWordEditView::fontPanel() const
{
    // This is null until a "more" size button is first used, and again once the dialog has been
    // deleted.
    return m_fontPanel;
}

QColorDialog *QMWordEditView::colorPanel() const
{
    return m_colorPanel;
}

QMMenuTableView *QMWordEditView::colorList() const
{
    // This is the colour list opened most recently; it may already have been dismissed.
    return m_colorList;
}
