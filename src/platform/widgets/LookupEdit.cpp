/*
 * Fills a table-view popup from a list data set and drives it with a QCompleter in unfiltered
 * mode, so every row stays listed and typing only moves the current row. setList copies the rows
 * into m_model and fixes m_keyColumn; firstRowStartingWith, keyAt and acceptCurrent all read them.
 * Enter, a click in the popup and direct calls all go through acceptCurrent, which moves the data
 * set's cursor and emits accepted.
 */
#include "LookupEdit.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

namespace platform {

LookupEdit::LookupEdit(QWidget* parent)
    : QLineEdit(parent),
      m_model(new QStandardItemModel(this)),
      m_completer(new QCompleter(this)),
      m_view(new QTableView) {
    m_completer->setModel(m_model);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The whole list stays in view; typing moves to the first matching code.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_completer->setPopup(m_view);
    m_completer->setWidget(this);
    connect(this, &QLineEdit::textEdited, this, &LookupEdit::onTextEdited);
    // Choosing a row in the list puts its code into the box; the code decides.
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& code) {
        setText(code);
        acceptCurrent();
    });
}

void LookupEdit::setList(ClientDataSet* list, const QString& keyField, const QVector<LookupColumn>& columns) {
    m_list = list;
    m_model->clear();
    m_matched = -1;
    if (!list || !list->isActive()) return;
    // Fetches everything so that recordCount, and so the model, covers every row.
    list->fetchAll();
    QVector<int> fieldIndexes;
    QStringList titles;
    m_keyColumn = -1;
    for (int c = 0; c < columns.size(); ++c) {
        Field* f = list->findField(columns[c].fieldName);
        fieldIndexes << (f ? f->index() : -1);
        // An empty title falls back to the field's label; a missing field with no title gives an
        // empty heading.
        titles << (columns[c].title.isEmpty() && f ? f->displayLabel() : columns[c].title);
        // The key column is matched without regard to case; if the key field is listed twice, the
        // later column wins.
        if (columns[c].fieldName.compare(keyField, Qt::CaseInsensitive) == 0) m_keyColumn = c;
    }
    // Example: shown columns name and spec with key "code" give three model columns, key column 2,
    // and column 2 is hidden below because 2 ≥ columns.size().
    if (m_keyColumn < 0) {
        // The key is not shown: keep it in a hidden last column.
        Field* f = list->findField(keyField);
        fieldIndexes << (f ? f->index() : -1);
        titles << keyField;
        m_keyColumn = int(fieldIndexes.size()) - 1;
    }
    m_model->setColumnCount(int(fieldIndexes.size()));
    m_model->setHorizontalHeaderLabels(titles);
    const int rows = list->recordCount();
    m_model->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < fieldIndexes.size(); ++c)
            if (fieldIndexes[c] >= 0)
                m_model->setItem(r, c, new QStandardItem(list->displayTextAt(r, fieldIndexes[c])));
    m_completer->setCompletionColumn(m_keyColumn);
    const QFontMetrics fm(font());
    int total = 0;
    for (int c = 0; c < fieldIndexes.size(); ++c) {
        const bool shown = c < columns.size();
        m_view->setColumnHidden(c, !shown);
        if (shown) {
            // The width of the digit 0 times the width in characters (at least 2), plus 8. A
            // 7-pixel digit and width 10 give 78 pixels.
            const int w = fm.horizontalAdvance(QLatin1Char('0')) * qMax(2, columns[c].width) + 8;
            m_view->setColumnWidth(c, w);
            total += w;
        }
    }
    m_view->setMinimumWidth(total + 24);
}

int LookupEdit::firstRowStartingWith(const QString& text) const {
    // An exact code wins over a prefix: typing "A1" picks "A1" even when "A10" comes first. Both
    // passes ignore case.
    if (text.isEmpty()) return -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QStandardItem* it = m_model->item(r, m_keyColumn);
        if (it && it->text().compare(text, Qt::CaseInsensitive) == 0) return r;
    }
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QStandardItem* it = m_model->item(r, m_keyColumn);
        if (it && it->text().startsWith(text, Qt::CaseInsensitive)) return r;
    }
    return -1;
}

void LookupEdit::onTextEdited(const QString& text) {
    m_matched = firstRowStartingWith(text);
    m_completer->setCompletionPrefix(text);
    m_completer->complete();
}

// Worked out again from the current text on each call, not read from m_matched.
int LookupEdit::matchedRow() const { return firstRowStartingWith(text()); }

QString LookupEdit::keyAt(int row) const {
    const QStandardItem* it = row >= 0 ? m_model->item(row, m_keyColumn) : nullptr;
    return it ? it->text() : QString();
}

bool LookupEdit::acceptCurrent() {
    // The popup closes even when nothing matches.
    m_completer->popup()->hide();
    m_matched = firstRowStartingWith(text());
    if (m_matched < 0) return false;
    const QString key = keyAt(m_matched);
    // setRecNo is 1-based; the bound check skips moving the cursor when the data set now has fewer
    // records than the model.
    if (m_list && m_list->isActive() && m_matched < m_list->recordCount()) m_list->setRecNo(m_matched + 1);
    setText(key);
    emit accepted(key);
    return true;
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Text no code begins (a bar code, a mnemonic, a mistyped code) is
        // handed on as typed at once: the cell's owner looks it up or opens
        // its picker, without a second Enter.
        if (!acceptCurrent() && !text().trimmed().isEmpty()) emit accepted(text());
        // Enter is always consumed, whether or not anything was accepted.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_completer->popup()->hide();
        emit cancelled();
        // Ignored so that the parent also receives Escape.
        event->ignore();
        return;
    }
    // Down with the popup hidden opens the whole list, with no prefix.
    if (event->key() == Qt::Key_Down && !m_view->isVisible()) {
        m_completer->setCompletionPrefix(QString());
        m_completer->complete();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace platform
