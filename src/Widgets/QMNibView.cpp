/*
 * Runs the two nib steps once per view; the base steps do nothing.
 */
#include "Widgets/QMNibView.h"

QMNibView::~QMNibView() = default;

void QMNibView::buildInterface()
{
}

void QMNibView::awakeFromNib()
{
}

void QMNibView::runNibSteps()
{
    if (m_awake)
        return;
    m_awake = true;
    buildInterface();
    awakeFromNib();
}
