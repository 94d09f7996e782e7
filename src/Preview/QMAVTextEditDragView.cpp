/*
 * A drag box bound to one text layer, with a text field made on first need as its editor.
 * setStackItem loads the layer's look and text into the field, and placeField keeps the field
 * fitted to the box with a font scaled to the preview. Typing widens the frame through
 * fieldWillChange and writes the text back through textFileEdited. When unlocked, a drag moves the
 * frame from the point and frame saved in mouseDown.
 */
#include "Preview/QMAVTextEditDragView.h"

#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVTextRenderer.h"
#include "Preview/QMBasicDragViewDelegte.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Preview/QMTextFieldEdit.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

QMAVTextEditDragView::QMAVTextEditDragView(QWidget *parent)
    : QMBasicDragView(parent)
{
}

QMAVTextEditDragView::~QMAVTextEditDragView() = default;

void QMAVTextEditDragView::setTitle(const QString &title)
{
    m_title = title;
}

QString QMAVTextEditDragView::title() const
{
    // Once the field exists, the stored title is no longer read.
    return m_textFild ? m_textFild->text() : m_title;
}

QMTextFieldEdit *QMAVTextEditDragView::textFild()
{
    // m_textFild is a QPointer, so a destroyed field reads as null and a new one is made.
    if (!m_textFild) {
        auto *field = new QMTextFieldEdit(this);
        field->setEditDelegate(this);
        field->setChangeHandler([this](const QString &before, const QMDragBoxGeometry::TextChange &change) {
            fieldWillChange(before, change);
        });
        m_textFild = field;
        placeField();
        field->show();
    }
    return m_textFild;
}

QFont QMAVTextEditDragView::fieldFont(double scale) const
{
    QFont font;
    double size = 40.0;
    if (const auto *layer = dynamic_cast<const QMAVTextLayerItem *>(m_stackItem.get())) {
        font = layer->font();
        // The size comes from the font's point size, else its pixel size, else the layer's font
        // size; without a text layer it stays 40.
        size = font.pointSizeF() > 0 ? font.pointSizeF() : (font.pixelSize() > 0 ? font.pixelSize() : layer->fontSize());
        font.setUnderline(font.underline() || layer->haveUnderLine());
    }
    // The layer's points are the picture's points: drawn at the preview's scale, as the compositor draws them.
    font.setPixelSize(std::max(1, int(std::lround(size * scale))));
    return font;
}

void QMAVTextEditDragView::setStackItem(const std::shared_ptr<QMAVBaseStackItem> &item)
{
    // The commit happens only when the same layer is set again; switching to another layer skips
    // it.
    if (m_textFild && item == m_stackItem)
        m_textFild->commitEditing(); // reloading must not drop what was typed meanwhile
    m_stackItem = item;
    // A non-text item still gets a field, just without the layer's attributes, colour and text.
    QMTextFieldEdit *field = textFild();
    if (const auto *layer = dynamic_cast<const QMAVTextLayerItem *>(item.get())) {
        field->setAttributes(layer->attributes());
        QPalette look = field->palette();
        look.setColor(QPalette::Text, layer->color());
        field->setPalette(look);
        field->setContent(layer->text());
        // The field stands in for the layer: its text lies where the layer's is drawn.
        // A single justified line is drawn from the left.
        const int flags = QMAVTextRenderer::alignmentFlags(layer->alignment());
        const int across = flags == Qt::AlignJustify ? int(Qt::AlignLeft) : flags;
        field->setAlignment(Qt::Alignment(across) | Qt::AlignVCenter);
    }
    placeField();
}

void QMAVTextEditDragView::setFrame(const QRectF &frame)
{
    QMBasicDragView::setFrame(frame);
    placeField();
}

void QMAVTextEditDragView::resizeEvent(QResizeEvent *event)
{
    QMBasicDragView::resizeEvent(event);
    placeField();
}

void QMAVTextEditDragView::placeField()
{
    // An empty frame would make the divisions below divide by zero.
    if (!m_textFild || frame().isEmpty())
        return;
    // sx and sy turn frame units into widget pixels. For example, a 200-unit frame shown 100 px
    // wide gives sx 0.5, so a margin of 4 becomes 2 px.
    const double sx = width() / frame().width();
    const double sy = height() / frame().height();
    const double m = QMDragBoxGeometry::kMargin;
    // Top 4 below the box's top, left and right 4 inside, bottom 4 below the box's bottom.
    m_textFild->setGeometry(int(std::lround(m * sx)), int(std::lround(m * sy)),
                            std::max(1, int(std::lround(width() - 2 * m * sx))), height());
    m_textFild->setFont(fieldFont(sy));
}

void QMAVTextEditDragView::commitEditing()
{
    if (m_textFild)
        m_textFild->commitEditing();
}

void QMAVTextEditDragView::setNonCanDrag(bool nonCanDrag)
{
    if (nonCanDrag && m_textFild) {
        // The commit comes before the focus is cleared, so the text reaches the layer before the
        // edit ends.
        m_textFild->commitEditing();
        // Ends the typing in this box only: a press into another box's field keeps that field's edit.
        if (m_textFild->hasFocus())
            m_textFild->clearFocus();
    }
    QMBasicDragView::setNonCanDrag(nonCanDrag);
}

void QMAVTextEditDragView::fieldWillChange(const QString &before, const QMDragBoxGeometry::TextChange &change)
{
    // The width is measured at scale 1, in frame units, unlike the on-screen field font.
    const QFont font = fieldFont(1.0);
    const QFontMetricsF metrics(font);
    const auto width = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    // The frame is given the text's width after the change plus one margin on each side.
    const double fieldWidth = QMDragBoxGeometry::textFieldWidth(before, change, width);
    const auto *layer = dynamic_cast<const QMAVTextLayerItem *>(m_stackItem.get());
    const QMAVTextAlignment alignment = layer ? layer->alignment() : QMAVTextAlignment::Left;
    // The box grows the way its text is laid out: a centred title stays centred while typed.
    setFrame(QMDragBoxGeometry::widenedAroundAlignment(frame(), fieldWidth + 2 * QMDragBoxGeometry::kMargin,
                                                       alignment));
}

void QMAVTextEditDragView::textFileBegainEdit(QMTextFieldEdit *)
{
    // Only a locked box asks the delegate to become the live box.
    if (nonCanDrag() && delegate())
        delegate()->dragEditViewDown(this);
}

void QMAVTextEditDragView::textFileEdited(QMTextFieldEdit *field)
{
    if (auto *layer = dynamic_cast<QMAVTextLayerItem *>(m_stackItem.get()))
        layer->setText(field->text());
    if (delegate())
        delegate()->dragEditView_updataFrame(this, contentRect());
}

void QMAVTextEditDragView::mouseDown(QMouseEvent *event)
{
    QMTextFieldEdit *field = textFild();
    field->setFocus(Qt::MouseFocusReason);
    // Every press focuses the field and makes it writable, then saves the frame and point as the
    // start of a possible drag.
    field->setReadOnly(false);
    setBegainFrame(frame());
    setBegainPoint(spacePointForEvent(event));
}

void QMAVTextEditDragView::mouseDragged(QMouseEvent *event)
{
    if (nonCanDrag()) {
        // A locked box uses the base class's drag handling instead of moving.
        QMBasicDragView::mouseDragged(event);
        return;
    }
    const QPointF at = spacePointForEvent(event);
    // The new frame is the start frame shifted by the cursor's travel since mouseDown, then passed
    // through keepGrabbable with the space's size.
    QRectF next = QMDragBoxGeometry::moveFrame(begainFrame(), float(at.x() - begainPoint().x()),
                                               float(at.y() - begainPoint().y()));
    next = QMDragBoxGeometry::keepGrabbable(next, spaceSize());
    setFrame(next);
    if (delegate())
        delegate()->dragEditView_updataFrame(this, contentRect());
}
