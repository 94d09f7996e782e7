#pragma once

#include "Engine/AVEditor/QMAVBaseStackItem.h"
#include "Preview/QMBasicDragView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Preview/QMTextFieldEditDelegte.h"

#include <QPointer>

#include <memory>

class QMTextFieldEdit;

/**
 * @brief The on-picture text box of one text layer of a title: the layer's
 * text in an editable field placed on the picture.
 *
 * The user types into the field directly; the box widens and narrows with the
 * text (QMDragBoxGeometry::textFieldWidth, left and bottom edges kept) and the
 * text and the content rectangle go back into the layer 0.1 s after each
 * change. A drag on the box's margin moves it; it is not resized by its
 * handles. A locked box shows its text only; a click into it starts an edit
 * and asks the owner (dragEditViewDown) to make it the live box. Locking a
 * box hands the text typed so far to the layer at once. Main thread.
 */
class QMAVTextEditDragView : public QMBasicDragView, public QMTextFieldEditDelegte
{
    Q_OBJECT
public:
    explicit QMAVTextEditDragView(QWidget *parent = nullptr);
    ~QMAVTextEditDragView() override;

    void setTitle(const QString &title);
    /** @brief The field's current text. */
    QString title() const;
    /** @brief Stores the layer and loads its attributes, colour, font and text into the field. */
    void setStackItem(const std::shared_ptr<QMAVBaseStackItem> &item);
    std::shared_ptr<QMAVBaseStackItem> stackItem() const { return m_stackItem; }
    /** @brief Locking first hands the typed text to the layer and ends the typing in this box. */
    void setNonCanDrag(bool nonCanDrag) override;
    /** @brief The field, made when absent. */
    QMTextFieldEdit *textFild();
    /** @brief Hands text still waiting for its 0.1 s to the layer now. */
    void commitEditing();

    void setFrame(const QRectF &frame) override;

    void textFileBegainEdit(QMTextFieldEdit *field) override;
    void textFileEdited(QMTextFieldEdit *field) override;

protected:
    void mouseDown(QMouseEvent *event) override;
    void mouseDragged(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeField();
    void fieldWillChange(const QString &before, const QMDragBoxGeometry::TextChange &change);
    QFont fieldFont(double scale) const;

    QString m_title;
    std::shared_ptr<QMAVBaseStackItem> m_stackItem;
    QPointer<QMTextFieldEdit> m_textFild;
};
