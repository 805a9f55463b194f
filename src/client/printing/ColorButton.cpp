/*
 * Holds one colour in m_color and paints the button's face with it through a style sheet; a click
 * opens the colour dialog starting at that colour.
 */
#include "ColorButton.h"

#include <QColorDialog>

using namespace Qt::StringLiterals;

namespace printing {

ColorButton::ColorButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
    setObjectName(objectName);
    setFixedWidth(48);
    setColor(Qt::white);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_color, this);
        // A cancelled dialog returns an invalid colour, which leaves the button as it was.
        if (c.isValid()) setColor(c);
    });
}

// Every set, whether from the dialog or from code such as a load, emits colorChanged, so listeners
// also hear colours set by code.
void ColorButton::setColor(const QColor& color) {
    m_color = color;
    setStyleSheet(u"background-color: %1; border: 1px solid gray;"_s.arg(color.name()));
    emit colorChanged(color);
}

}  // namespace printing
