#pragma once
// The lines a printout carries under its caption, read from the controls the
// user filled: "供应商：…" for a labelled box, "日期：2026-12-01 至 2026-12-31"
// for a range, a ticked box by its caption.

#include <QString>

class QLayout;
class QWidget;

// A label's text as the name of its field: without the blanks that space it
// out on screen, its colon and its mnemonic marker.
QString HeadingFieldName(QString label);
// What a control shows (line edit, combo box, spin or date box, label, check
// box: its caption when ticked); false for a control that shows no value.
bool HeadingControlText(const QWidget* control, QString& text);
// The labelled controls of a row of filters, in their order: "名：值" pairs
// apart by blanks; a combo box left empty reads "所有"; "至" joins a range.
QString HeadingOfRow(const QLayout* row);
