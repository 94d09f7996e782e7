/*
 * Builds an edit panel's footer from nib-loaded buttons (Reset only when asked), wires each button
 * to an action the panel supplies, styles them, and lays them out along the panel's bottom edge.
 * retitle re-places the footer after setting new titles.
 */
#include "Panels/QMEditFooter.h"

#include "Widgets/QMHoverButton.h"
#include "Widgets/QMNibView.h"
#include "Panels/QMBasicEditView.h"

QMEditFooter::QMEditFooter(QWidget *panel, bool withReset)
    : QMNotMouseEventView(panel)
{
    if (withReset)
        m_resetBtn = loadForNib<QMHoverButton>(this);
    m_cancelBtn = loadForNib<QMHoverButton>(this);
    m_sureBtn = loadForNib<QMHoverButton>(this);
}

void QMEditFooter::setActions(std::function<void()> reset, std::function<void()> cancel, std::function<void()> ok)
{
    // A null button (Reset in a footer built without it) is skipped, and an empty std::function is
    // checked at click time, so a missing action makes the click do nothing.
    const auto wire = [](QMHoverButton *button, std::function<void()> action) {
        if (button)
            button->setAction([action = std::move(action)](QMHoverButton *) {
                if (action)
                    action();
            });
    };
    wire(m_resetBtn, std::move(reset));
    wire(m_cancelBtn, std::move(cancel));
    wire(m_sureBtn, std::move(ok));
}

void QMEditFooter::applyLook()
{
    setColor(QMBasicEditView::panelColor());
    if (m_resetBtn)
        QMBasicEditView::applySecondaryLook(m_resetBtn);
    QMBasicEditView::applySecondaryLook(m_cancelBtn);
    QMBasicEditView::applyPrimaryLook(m_sureBtn);
}

void QMEditFooter::retitle()
{
    if (m_resetBtn)
        m_resetBtn->setTitle(QMBasicEditView::lang("reset"));
    m_sureBtn->setTitle(QMBasicEditView::lang("ok"));
    m_cancelBtn->setTitle(QMBasicEditView::lang("cancel"));
    // The buttons take the widths of their new titles.
    if (parentWidget())
        placeAtBottomOf(parentWidget());
}

void QMEditFooter::placeAtBottomOf(const QWidget *panel)
{
    constexpr int kHeight = QMBasicEditView::kFooterHeight;
    // One pixel in from the left, right and bottom keeps the panel's border visible: for a 400×300
    // panel and footer height H the footer is at (1, 299 − H) and 398 wide.
    setGeometry(1, panel->height() - kHeight - 1, panel->width() - 2, kHeight);
    QList<QMHoverButton *> buttons;
    if (m_resetBtn)
        buttons << m_resetBtn;
    // The list runs Reset, Cancel, OK, and placeFooterButtons receives them in that order.
    buttons << m_cancelBtn << m_sureBtn;
    QMBasicEditView::placeFooterButtons(this, buttons);
}
