#pragma once

class QMSideBar;

/**
 * @brief What a side bar tells its owner: which tab was chosen. The one
 * operation is optional; the default does nothing.
 */
class QMSideBarDelegate
{
public:
    virtual ~QMSideBarDelegate();

    /** @brief The tab at @p index of @p sideBar was clicked (also when it was already selected). */
    virtual void sideBar_didSelectButton(QMSideBar *sideBar, int index);
};
