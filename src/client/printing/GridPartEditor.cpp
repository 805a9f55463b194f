/*
 * Edits one GridPart in a group box. m_font holds the chosen font together with the text colour,
 * and after each change the sample label shows that font and colour over the background colour.
 * load copies a part into the widgets and the sample, and value reads the widgets back into a new
 * part. Widget object names come from the caller's Names, and memo is also the stem of the box's,
 * font button's and colour buttons' names.
 */
#include "GridPartEditor.h"

#include "ColorButton.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace printing {

GridPartEditor::GridPartEditor(const QString& caption, const Names& names, QWidget* parent)
    : QGroupBox(caption, parent) {
    setObjectName(names.memo + u"Box"_s);
    auto* g = new QGridLayout(this);
    m_sample = new QLabel(caption, this);
    m_sample->setObjectName(names.memo);
    m_sample->setAutoFillBackground(true);
    m_sample->setMinimumWidth(160);
    g->addWidget(m_sample, 0, 0, 1, 4);
    auto* font = new QPushButton(u"字体"_s, this);
    font->setObjectName(names.memo + u"Font"_s);
    connect(font, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_font.font(), this);
        if (!ok) return;
        // The dialog picks only the font; the text colour already chosen is kept.
        m_font = FontChoice::from(f, m_font.color);
        showSample();
    });
    g->addWidget(font, 1, 0);
    m_textColor = new ColorButton(names.memo + u"FontColor"_s, this);
    connect(m_textColor, &ColorButton::colorChanged, this, [this](const QColor& c) {
        m_font.color = c;
        showSample();
    });
    g->addWidget(m_textColor, 1, 1);
    g->addWidget(new QLabel(u"底色"_s, this), 1, 2);
    m_background = new ColorButton(names.memo + u"Color"_s, this);
    // The background lives only in its button, so repainting the sample is all this change needs.
    connect(m_background, &ColorButton::colorChanged, this, [this] { showSample(); });
    g->addWidget(m_background, 1, 3);
    g->addWidget(new QLabel(u"行距:"_s, this), 2, 0);
    m_spacing = new QLineEdit(this);
    m_spacing->setObjectName(names.spacing);
    // Mask 9.9 takes an optional digit, a dot and an optional digit, as in 1.5.
    m_spacing->setInputMask(u"9.9"_s);
    m_spacing->setMaximumWidth(50);
    g->addWidget(m_spacing, 2, 1);
    g->addWidget(new QLabel(u"网格线:"_s, this), 2, 2);
    m_lines = new QComboBox(this);
    m_lines->setObjectName(names.lines);
    m_lines->addItems(lineChoices());
    g->addWidget(m_lines, 2, 3);
    m_solid = new QRadioButton(u"实线"_s, this);
    m_solid->setObjectName(names.solid);
    m_dotted = new QRadioButton(u"虚线"_s, this);
    m_dotted->setObjectName(names.dotted);
    g->addWidget(m_solid, 3, 0);
    g->addWidget(m_dotted, 3, 1);
}

void GridPartEditor::showSample() {
    m_sample->setFont(m_font.font());
    QPalette p = m_sample->palette();
    p.setColor(QPalette::Window, m_background->color());
    p.setColor(QPalette::WindowText, m_font.color);
    m_sample->setPalette(p);
}

void GridPartEditor::load(const GridPart& part) {
    // m_font is set before the colour buttons because their colorChanged handlers write into it
    // and repaint the sample.
    m_font = part.font;
    m_textColor->setColor(part.font.color);
    m_background->setColor(part.background);
    m_spacing->setText(part.spacing);
    // Stored line styles outside 0 to 3 are clamped into that range.
    m_lines->setCurrentIndex(qBound(0, part.lines, 3));
    m_solid->setChecked(part.solid);
    // Both buttons are set, so exactly one is checked whatever the previous part left.
    m_dotted->setChecked(!part.solid);
    showSample();
}

GridPart GridPartEditor::value() const {
    GridPart p;
    p.font = m_font;
    p.background = m_background->color();
    p.spacing = m_spacing->text();
    p.lines = m_lines->currentIndex();
    // Dotted is not stored; it is simply the case where solid is false.
    p.solid = m_solid->isChecked();
    return p;
}

}  // namespace printing
