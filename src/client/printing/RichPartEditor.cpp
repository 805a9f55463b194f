/*
 * Builds the editor for one rich-text part of a print layout and moves a RichPart in and out of
 * it. The constructor lays out a formatting tool row, the text edit, an optional hint and a
 * settings row, naming each widget by the given prefix plus a fixed suffix. Every formatting
 * control ends in applyToSelection, which merges a format holding one property into the selection
 * and into the typing format. load() fills the widgets from a RichPart, turning its RTF into the
 * document through fromRtf, and value() reads them back, turning the document into RTF through
 * toRtf.
 */
#include "RichPartEditor.h"

#include "ColorButton.h"
#include "RtfText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace printing {

namespace {
// The names the insert menu offers; each goes to insertItem as it stands.
const QStringList kItems = {u"当前日期"_s, u"当前时间"_s, u"当前操作员"_s};
}

RichPartEditor::RichPartEditor(const QString& prefix, const QString& hint, QWidget* parent) : QWidget(parent) {
    setObjectName(prefix + u"Editor"_s);
    auto* layout = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    m_fontName = new QFontComboBox(this);
    m_fontName->setObjectName(prefix + u"FontName"_s);
    m_fontSize = new QComboBox(this);
    m_fontSize->setObjectName(prefix + u"FontSize"_s);
    m_fontSize->setEditable(true);
    // The combo is editable, so a positive size typed in also applies; these are only the offered
    // sizes.
    for (const int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_fontSize->addItem(QString::number(s));
    // Captures the constructor's locals by reference, which holds only while the constructor runs;
    // the connected lambda keeps just this and its own copy of change.
    auto toggle = [&](const QString& name, const QString& text, auto change) {
        auto* b = new QToolButton(this);
        b->setObjectName(prefix + name);
        b->setText(text);
        b->setCheckable(true);
        // The button's checked state arrives as on, so checking Bold sets bold weight on the
        // selection and unchecking sets normal weight.
        connect(b, &QToolButton::clicked, this,
                [this, change](bool on) { applyToSelection([&](QTextCharFormat& f) { change(f, on); }); });
        tools->addWidget(b);
    };
    tools->addWidget(m_fontName);
    tools->addWidget(m_fontSize);
    toggle(u"Bold"_s, u"B"_s, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    toggle(u"Italic"_s, u"I"_s, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    toggle(u"Underline"_s, u"U"_s, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    auto* color = new QToolButton(this);
    color->setObjectName(prefix + u"FontColor"_s);
    color->setText(u"颜色"_s);
    connect(color, &QToolButton::clicked, this, [this] {
        // An invalid colour means the dialog was cancelled, and nothing changes.
        const QColor c = QColorDialog::getColor(m_text->textColor(), this);
        if (c.isValid()) applyToSelection([&](QTextCharFormat& f) { f.setForeground(c); });
    });
    tools->addWidget(color);
    auto* insert = new QToolButton(this);
    insert->setObjectName(prefix + u"Insert"_s);
    insert->setText(u"插入"_s);
    insert->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(insert);
    // Each action captures its own copy of the item text.
    for (const QString& item : kItems) menu->addAction(item, this, [this, item] { insertItem(item); });
    insert->setMenu(menu);
    tools->addWidget(insert);
    tools->addStretch();
    layout->addLayout(tools);

    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        applyToSelection([&](QTextCharFormat& c) { c.setFontFamilies(QStringList{f.family()}); });
    });
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString& t) {
        // Text that is not a number converts to 0, so it is ignored like any non-positive size;
        // "10.5" gives 10.5 points.
        const double points = t.toDouble();
        if (points > 0) applyToSelection([&](QTextCharFormat& c) { c.setFontPointSize(points); });
    });

    m_text = new QTextEdit(this);
    m_text->setObjectName(prefix + u"Rich"_s);
    // Pasted rich text comes in as plain text, so formatting comes only from the tool row and from
    // load().
    m_text->setAcceptRichText(false);
    layout->addWidget(m_text, 1);
    if (!hint.isEmpty()) {
        auto* h = new QLabel(hint, this);
        h->setObjectName(prefix + u"Hint"_s);
        layout->addWidget(h);
    }

    auto* settings = new QHBoxLayout;
    m_print = new QCheckBox(u"是否打印"_s, this);
    m_print->setObjectName(prefix + u"Dy"_s);
    settings->addWidget(m_print);
    settings->addWidget(new QLabel(u"底色:"_s, this));
    m_background = new ColorButton(prefix + u"Color"_s, this);
    settings->addWidget(m_background);
    m_align = new QButtonGroup(this);
    const QString names[] = {u"LeftAlign"_s, u"CenterAlign"_s, u"RightAlign"_s};
    const QString captions[] = {u"左"_s, u"中"_s, u"右"_s};
    // The button ids 0, 1 and 2 are the values load() and value() convert to and from PartAlign.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(prefix + names[i]);
        b->setText(captions[i]);
        b->setCheckable(true);
        m_align->addButton(b, i);
        settings->addWidget(b);
    }
    settings->addWidget(new QLabel(u"边框:"_s, this));
    m_border = new QComboBox(this);
    m_border->setObjectName(prefix + u"Hx"_s);
    m_border->addItems(lineChoices());
    settings->addWidget(m_border);
    settings->addStretch();
    layout->addLayout(settings);
}

// The format carries only the property that change sets, so merging leaves the selection's other
// properties as they are.
void RichPartEditor::applyToSelection(const std::function<void(QTextCharFormat&)>& change) {
    QTextCharFormat f;
    change(f);
    QTextCursor c = m_text->textCursor();
    // With no selection, the word under the caret takes the change.
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    // Also sets the format used for text typed next at the caret.
    m_text->mergeCurrentCharFormat(f);
}

void RichPartEditor::insertItem(const QString& name) {
    // For the name X this inserts "X: [X]", replacing any selected text.
    m_text->textCursor().insertText(name + u": ["_s + name + u"]"_s);
}

void RichPartEditor::load(const RichPart& part) {
    fromRtf(part.rtf, *m_text->document());
    m_print->setChecked(part.print);
    m_background->setColor(part.background);
    // Only ids 0 to 2 have a button, so part.align must be one of those values.
    m_align->button(int(part.align))->setChecked(true);
    // Out-of-range values are clamped, e.g. 7 shows as index 3 and -1 as index 0.
    m_border->setCurrentIndex(qBound(0, part.border, 3));
}

RichPart RichPartEditor::value() const {
    RichPart p;
    p.rtf = toRtf(*m_text->document());
    p.print = m_print->isChecked();
    p.background = m_background->color();
    // With no alignment button checked, checkedId is -1 and the part is stored with value 0.
    p.align = PartAlign(qMax(0, m_align->checkedId()));
    p.border = m_border->currentIndex();
    return p;
}

}  // namespace printing
