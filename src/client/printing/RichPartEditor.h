#pragma once
// The editor of one rich-text part of a layout: the text with its tool bar
// (font, size, bold, italic, underline, colour, insertable items), whether it
// prints, its background, alignment and border.

#include "PrintLayout.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace printing {

class ColorButton;

class RichPartEditor : public QWidget {
    Q_OBJECT
public:
    // `prefix`: the part's element names (Ym, Bt, Bgbt, Bw, Yj); `hint` under the text.
    RichPartEditor(const QString& prefix, const QString& hint, QWidget* parent = nullptr);

    void load(const RichPart& part);
    RichPart value() const;
    QTextEdit* editor() const { return m_text; }
    // Inserts "name: [name]" at the caret.
    void insertItem(const QString& name);

private:
    void applyToSelection(const std::function<void(QTextCharFormat&)>& change);

    QTextEdit* m_text;
    QCheckBox* m_print;
    ColorButton* m_background;
    QButtonGroup* m_align;
    QComboBox* m_border;
    QFontComboBox* m_fontName;
    QComboBox* m_fontSize;
};

}  // namespace printing
