#pragma once
// The editor of one table part of a layout (column titles, body, total,
// subtotal): font, background, line spacing, cell lines, solid or dotted.

#include "PrintLayout.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace printing {

class ColorButton;

class GridPartEditor : public QGroupBox {
    Q_OBJECT
public:
    struct Names {
        QString memo, lines, spacing, solid, dotted;
    };
    GridPartEditor(const QString& caption, const Names& names, QWidget* parent = nullptr);

    void load(const GridPart& part);
    GridPart value() const;

private:
    void showSample();

    FontChoice m_font;
    QLabel* m_sample;
    ColorButton* m_background;
    ColorButton* m_textColor;
    QLineEdit* m_spacing;
    QComboBox* m_lines;
    QRadioButton* m_solid;
    QRadioButton* m_dotted;
};

}  // namespace printing
