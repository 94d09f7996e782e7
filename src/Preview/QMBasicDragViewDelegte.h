#pragma once

#include <QRectF>

class QMBasicDragView;

/**
 * @brief What a box over a picture reports to its owner. Every operation is
 * optional: the defaults do nothing, which is what a box without a delegate
 * does too. Rectangles are the box's content rectangle, y-up, in the points
 * of the space the box lives in.
 */
class QMBasicDragViewDelegte
{
public:
    virtual ~QMBasicDragViewDelegte() = default;

    /** @brief After every drag step, and after every text change of a text box. */
    virtual void dragEditView_updataFrame(QMBasicDragView *view, const QRectF &rect)
    {
        (void)view;
        (void)rect;
    }
    /** @brief At the end of a press on a picture or region box; by a locked text box whose field begins an edit. */
    virtual void dragEditViewDown(QMBasicDragView *view) { (void)view; }
    /** @brief On the release of a picture box. */
    virtual void dragEditViewUp(QMBasicDragView *view) { (void)view; }
};
