#include "Preview/QMTextFieldEdit.h"

#include "Platform/Dispatch.h"
#include "Preview/QMTextFieldEditDelegte.h"

#include <QPalette>

QMTextFieldEdit::QMTextFieldEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    look.setColor(QPalette::Window, Qt::transparent);
    look.setColor(QPalette::Text, Qt::white);
    setPalette(look);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // A line edit keeps its text 2 pixels inside its edges; the field's text
    // reaches its edges, as the layer's text reaches its frame's.
    setTextMargins(-2, 0, -2, 0);
    connect(this, &QLineEdit::textEdited, this, &QMTextFieldEdit::textDidChange);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (hasFocus())
            willChangeSelection();
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (hasFocus())
            willChangeSelection();
    });
}

QMTextFieldEdit::~QMTextFieldEdit() = default;

void QMTextFieldEdit::setAttributes(const QTextCharFormat &attributes)
{
    m_attributes = attributes;
    applyAttributes();
}

void QMTextFieldEdit::setContent(const QString &text)
{
    m_before = text;
    setText(text);
}

void QMTextFieldEdit::applyAttributes()
{
    // One line, one look: the attributes hold for the whole text.
    QPalette look = palette();
    if (m_attributes.hasProperty(QTextFormat::ForegroundBrush))
        look.setColor(QPalette::Text, m_attributes.foreground().color());
    setPalette(look);
}

void QMTextFieldEdit::textDidChange(const QString &text)
{
    const QMDragBoxGeometry::TextChange change = QMDragBoxGeometry::textChangeBetween(m_before, text);
    // The field changed already; the box is sized for the text as it was before, then told.
    if (m_changeHandler)
        m_changeHandler(m_before, change);
    m_before = text;
    ++m_pending;
    dispatchAfter(kReapplySeconds, this, [this] {
        if (m_pending == 0)
            return; // given early by commitEditing()
        --m_pending;
        applyAttributes();
        report();
    });
}

void QMTextFieldEdit::commitEditing()
{
    if (m_pending == 0)
        return;
    m_pending = 0;
    applyAttributes();
    report();
}

void QMTextFieldEdit::report()
{
    if (m_editDelegate)
        m_editDelegate->textFileEdited(this);
}

void QMTextFieldEdit::willChangeSelection()
{
    if (m_editDelegate)
        m_editDelegate->textFileBegainEdit(this);
}

void QMTextFieldEdit::mousePressEvent(QMouseEvent *event)
{
    willChangeSelection();
    QLineEdit::mousePressEvent(event);
}

void QMTextFieldEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    willChangeSelection();
}
