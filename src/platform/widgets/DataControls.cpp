/*
 * Data-aware controls, each owning a FieldDataLink: the link's refresh signal runs load (field to
 * widget), and updateRecord runs commit (widget to field) where a control keeps pending input.
 * Edit-style controls enter edit state on the first user change and mark the link modified; while
 * it is modified, load leaves the widget alone, and commit writes the pending value through the
 * link. Choice-style controls (lookup, check box, radio group) write at once and reload when the
 * write is refused. m_loading keeps each control from treating its own programmatic changes as
 * user input.
 */
#include "DataControls.h"

#include "EllipsisIcon.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace platform {

namespace {
// Both an invalid variant and a null one count as empty.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// An open drop-down list is a window of its own, so a command key of the
// box's window (Ctrl+S saving a bill) would reach nothing there. Such a key
// takes the entry marked in the list, as Enter does, closes the list and
// runs the command as from the box. Keys without Ctrl or Alt stay the list's.
class ListCommandKeys : public QObject {
public:
    // Parented to the box so it is deleted with it; watch can be called again for a replacement
    // view.
    explicit ListCommandKeys(QComboBox* box) : QObject(box), m_box(box) {}

    void watch(QAbstractItemView* list) {
        if (list) list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShortcutOverride arrives before the window's shortcuts are looked up; KeyPress arrives
        // only when the key has reached the list.
        const bool overriding = event->type() == QEvent::ShortcutOverride;
        if (!overriding && event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning false leaves plain keys, and every key while the list is hidden, to their
        // normal handling.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !m_box->view()->isVisible()) return false;
        const QKeySequence pressed(key->keyCombination());
        QAction* command = nullptr;
        // The first action in the box's window bound to this key wins; disabled actions are
        // matched too.
        for (QAction* a : m_box->window()->findChildren<QAction*>())
            if (a->shortcuts().contains(pressed)) {  // may be enabled by the entry taken
                command = a;
                break;
            }
        if (!command) return false;
        // The highlighted row of the open list, -1 when nothing is highlighted.
        const int marked = m_box->view()->currentIndex().row();
        m_box->hidePopup();
        // setCurrentIndex does not emit activated, so it is emitted here to let the box write the
        // entry as a user choice would.
        if (marked >= 0 && marked != m_box->currentIndex()) {
            m_box->setCurrentIndex(marked);
            emit m_box->activated(marked);
        }
        // Before the shortcut is looked up the list is closed: the window's
        // shortcut then runs the command. A key that reached the list runs it here.
        if (overriding) return false;
        // The key is consumed even when the command stays disabled.
        if (command->isEnabled()) command->trigger();
        return true;
    }

private:
    QComboBox* m_box;
};

}  // namespace

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    // refresh shows the field again; updateRecord hands over pending text before the record is
    // posted.
    connect(&m_link, &FieldDataLink::refresh, this, &DBEdit::load);
    connect(&m_link, &FieldDataLink::updateRecord, this, &DBEdit::commit);
    // textEdited fires only for typing, never for setText. The first keystroke on an unmodified
    // link enters edit state; if that is refused, the field's text comes back.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_link.isModified()) return;
        const QString typed = text();
        // The caret is saved because setText moves it to the end.
        const int pos = cursorPosition();
        if (!m_link.edit()) {
            load();
            return;
        }
        // Going into edit state shows the record again: keep what was typed.
        setText(typed);
        setCursorPosition(pos);
        m_link.setModified(true);
    });
    // Enter writes the text without leaving the box.
    connect(this, &QLineEdit::returnPressed, this, &DBEdit::commit);
    load();
}

void DBEdit::load() {
    Field* f = m_link.field();
    // Read-only follows the link on every refresh.
    QLineEdit::setReadOnly(!m_link.canModify());
    // Typed text not yet written is never overwritten by a refresh.
    if (m_link.isModified()) return;
    if (!f) {
        // a box bound to nothing (a report's filter, a picker's answer) keeps
        // what was put into it; a bound one whose data set is closed shows nothing
        if (m_link.dataSource() || !m_link.fieldName().isEmpty()) clear();
        return;
    }
    // A text field with a positive size limits the box to that many characters; otherwise 32767,
    // QLineEdit's own default.
    setMaxLength(f->isText() && f->size() > 0 ? f->size() : 32767);
    // The same text again keeps the selection and the caret where they are.
    const QString shown = hasFocus() ? f->editText() : f->displayText();
    if (shown != text()) setText(shown);
}

// Returns true when nothing is pending; otherwise the result of the link's write of the typed
// text.
bool DBEdit::commit() {
    if (!m_link.isModified()) return true;
    const QString typed = text();
    return m_link.write([&typed](Field& f) { f.setText(typed); });
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    // The text to edit comes first, so that the box's whole text is selected
    // when the keyboard brings the focus: what is typed then replaces it.
    if (!m_link.isModified()) load();
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // (A window coming up or back gives its box the focus as the keyboard
    // does; only a click places the caret.)
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
        reason == Qt::OtherFocusReason || reason == Qt::ActiveWindowFocusReason)
        selectAll();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A box that comes up over the window (the refusal of this very text
    // among them) takes the focus for a moment: the text waits for the focus
    // to move on or the row to be posted, and a refusal is said once.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    // Only a successful write reloads, switching to the display text of what was stored.
    if (commit()) load();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    // Without pending text Esc goes to QLineEdit and so can reach the dialog.
    if (event->key() == Qt::Key_Escape && m_link.isModified()) {
        // Esc takes back what was typed into the box.
        m_link.setModified(false);
        load();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

DBButtonEdit::DBButtonEdit(QWidget* parent) : DBEdit(parent) {
    // The trailing action acts as the ellipsis button; triggering it emits buttonClicked.
    m_button = addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    m_button->setText(QStringLiteral("…"));
    m_button->setObjectName(QStringLiteral("ellipsisButton"));
    connect(m_button, &QAction::triggered, this, &DBButtonEdit::buttonClicked);
}

void DBButtonEdit::keyPressEvent(QKeyEvent* event) {
    // F4 or Alt+Down with no other modifiers press the button, as they would open a drop-down.
    const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    // With the button or the box disabled these keys go to DBEdit as usual.
    if ((f4 || altDown) && m_button->isEnabled() && isEnabled()) {
        event->accept();
        m_button->trigger();
        return;
    }
    DBEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // textChanged also fires for setPlainText, so m_loading separates loading from typing.
    connect(&m_link, &FieldDataLink::refresh, this, &DBMemo::load);
    connect(&m_link, &FieldDataLink::updateRecord, this, &DBMemo::commit);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading || m_link.isModified()) return;
        const QString typed = toPlainText();
        if (!m_link.edit()) {
            load();
            return;
        }
        // When entering edit state has reloaded the record, the typed text is put back with the
        // caret at the end; the earlier caret position is not kept.
        if (toPlainText() != typed) {
            m_loading = true;
            setPlainText(typed);
            moveCursor(QTextCursor::End);
            m_loading = false;
        }
        m_link.setModified(true);
    });
    load();
}

void DBMemo::load() {
    QPlainTextEdit::setReadOnly(!m_link.canModify());
    if (m_link.isModified()) return;
    Field* f = m_link.field();
    // Raised so that setPlainText below is not taken as typing.
    m_loading = true;
    const QString text = f ? f->asString() : QString();
    // Setting only a different text keeps the caret and scroll position.
    if (toPlainText() != text) setPlainText(text);
    m_loading = false;
}

bool DBMemo::commit() {
    if (!m_link.isModified()) return true;
    const QString typed = toPlainText();
    return m_link.write([&typed](Field& f) { f.setText(typed); });
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Losing focus to a popup such as the context menu keeps the text pending.
    if (event->reason() != Qt::PopupFocusReason) commit();
}

// ---------------------------------------------------------------- DBText

DBText::DBText(QWidget* parent) : QLabel(parent) {
    // A read-only label: each refresh shows the field's display text, or nothing without a field.
    connect(&m_link, &FieldDataLink::refresh, this, [this] {
        Field* f = m_link.field();
        setText(f ? f->displayText() : QString());
    });
}

// ------------------------------------------------------------ DBComboBox

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent) {
    (new ListCommandKeys(this))->watch(view());
    connect(&m_link, &FieldDataLink::refresh, this, &DBComboBox::load);
    connect(&m_link, &FieldDataLink::updateRecord, this, &DBComboBox::commit);
    // activated fires only for a user choice. Pending typed text is dropped for the chosen item,
    // written at once; a refused write shows the field again.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0) return;
        const QString chosen = itemText(index);
        m_link.setModified(false);
        if (!m_link.write([&chosen](Field& f) { f.setText(chosen); })) load();
    });
    // Only an editable box types text; the first change enters edit state as in DBEdit.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& typed) {
        if (m_loading || !isEditable() || m_link.isModified()) return;
        if (!m_link.edit()) {
            load();
            return;
        }
        // Edit state may have reloaded the box, so the typed text is set again under m_loading.
        m_loading = true;
        setEditText(typed);
        m_loading = false;
        m_link.setModified(true);
    });
    load();
}

void DBComboBox::load() {
    // QComboBox has no read-only mode, so the box is disabled instead.
    setEnabled(m_link.canModify());
    if (m_link.isModified()) return;
    Field* f = m_link.field();
    const QString text = f ? f->displayText() : QString();
    m_loading = true;
    // findText gives -1 for a text not in the list: a fixed box then shows nothing, an editable
    // one still shows the text.
    const int i = findText(text);
    if (isEditable()) {
        setCurrentIndex(i);
        setEditText(text);
    } else {
        setCurrentIndex(i);
    }
    m_loading = false;
}

bool DBComboBox::commit() {
    if (!m_link.isModified()) return true;
    // For an editable box currentText is the typed text.
    const QString text = currentText();
    return m_link.write([&text](Field& f) { f.setText(text); });
}

void DBComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) commit();
}

// ------------------------------------------------------ DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), m_model(new QStandardItemModel(this)) {
    // The model is owned by the box and rebuilt by reloadList.
    setModel(m_model);
    (new ListCommandKeys(this))->watch(view());
    connect(&m_link, &FieldDataLink::refresh, this, &DBLookupComboBox::load);
    // Choosing a row writes its key, not its text.
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::chosen);
}

void DBLookupComboBox::setList(ClientDataSet* list, const QString& keyField, const QString& listField,
                               const QVector<LookupColumn>& columns) {
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    m_columns = columns;
    // Without columns one column of listField is shown, 20 units wide.
    if (m_columns.isEmpty()) m_columns.append({listField, QString(), 20});
    reloadList();
}

void DBLookupComboBox::reloadList() {
    // Raised during the rebuild; load at the end picks the row matching the field.
    m_loading = true;
    m_model->clear();
    if (m_list && m_list->isActive()) {
        // Every record is fetched so recordCount covers the whole list.
        m_list->fetchAll();
        Field* key = m_list->findField(m_keyField);
        Field* shown = m_list->findField(m_listField);
        QVector<int> idx;
        QStringList titles;
        int listColumn = -1;
        for (int c = 0; c < m_columns.size(); ++c) {
            Field* f = m_list->findField(m_columns[c].fieldName);
            // A column whose field is missing gets -1 and shows empty cells.
            idx << (f ? f->index() : -1);
            // A column without a title takes its field's display label.
            titles << (m_columns[c].title.isEmpty() && f ? f->displayLabel() : m_columns[c].title);
            if (f && f == shown) listColumn = c;
        }
        // A listField not among the columns becomes an extra model column, hidden in the table
        // popup because its index is past m_columns.
        if (listColumn < 0 && shown) {
            idx << shown->index();
            titles << shown->displayLabel();
            listColumn = int(idx.size()) - 1;
        }
        m_model->setColumnCount(int(idx.size()));
        m_model->setHorizontalHeaderLabels(titles);
        const int rows = m_list->recordCount();
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> items;
            for (int c = 0; c < idx.size(); ++c)
                items << new QStandardItem(idx[c] >= 0 ? m_list->displayTextAt(r, idx[c]) : QString());
            // Each row's key sits under Qt::UserRole on its first item; load and chosen read it
            // there.
            if (key) items[0]->setData(m_list->valueAt(r, key->index()), Qt::UserRole);
            m_model->appendRow(items);
        }
        // The closed box shows the list field's column, or column 0 when there is none.
        setModelColumn(qMax(0, listColumn));
        // Several columns get a table as popup, with titles and whole-row selection.
        if (m_columns.size() > 1) {
            auto* view = new QTableView(this);
            view->verticalHeader()->hide();
            view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            setView(view);
            // The new view needs the command-key filter too, so each ListCommandKeys child watches
            // it.
            for (QObject* child : children())
                if (auto* keys = dynamic_cast<ListCommandKeys*>(child)) keys->watch(view);
            // Widths count the advance of '0': with '0' 7 pixels wide, width 20 gives 7 × 20 + 8 =
            // 148 pixels; widths under 2 count as 2.
            const int unit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
            int total = 0;
            for (int c = 0; c < m_model->columnCount(); ++c) {
                const bool shownColumn = c < m_columns.size();
                view->setColumnHidden(c, !shownColumn);
                if (shownColumn) {
                    view->setColumnWidth(c, unit * qMax(2, m_columns[c].width) + 8);
                    total += view->columnWidth(c);
                }
            }
            // The popup is at least as wide as its visible columns plus 24 pixels.
            view->setMinimumWidth(total + 24);
        }
    }
    m_loading = false;
    load();
}

QVariant DBLookupComboBox::keyValue() const {
    const int i = currentIndex();
    // The key of the selected row, invalid when nothing is selected.
    return i >= 0 ? m_model->item(i, 0)->data(Qt::UserRole) : QVariant();
}

void DBLookupComboBox::load() {
    setEnabled(m_link.canModify());
    Field* f = m_link.field();
    m_loading = true;
    int found = -1;
    if (f && !f->isNull()) {
        const QVariant v = f->value();
        for (int r = 0; r < m_model->rowCount() && found < 0; ++r) {
            const QVariant k = m_model->item(r, 0)->data(Qt::UserRole);
            // A key matches when the variants are equal or, for a non-null key, their strings are:
            // key 5 matches a field holding "5". A null field selects nothing.
            if (k == v || (!isNull(k) && k.toString() == v.toString())) found = r;
        }
    }
    setCurrentIndex(found);
    m_loading = false;
}

void DBLookupComboBox::chosen(int index) {
    if (m_loading || index < 0) return;
    // A refused write selects the field's row again.
    if (!m_link.write(m_model->item(index, 0)->data(Qt::UserRole))) load();
}

// ------------------------------------------------------------ DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(&m_link, &FieldDataLink::refresh, this, &DBCheckBox::load);
    // clicked fires only for user clicks; the box writes valueChecked or valueUnchecked at once.
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        if (m_loading) return;
        if (!m_link.write(on ? valueChecked : valueUnchecked)) load();
    });
}

void DBCheckBox::load() {
    setEnabled(m_link.canModify());
    Field* f = m_link.field();
    m_loading = true;
    bool on = false;
    if (f && !f->isNull()) {
        const QVariant v = f->value();
        // With a boolean valueChecked the field is read as a boolean; otherwise strings are
        // compared: valueChecked "Y" checks the box only for a field holding "Y". A null field
        // unchecks it.
        on = valueChecked.typeId() == QMetaType::Bool ? f->asBoolean() : v.toString() == valueChecked.toString();
    }
    setChecked(on);
    m_loading = false;
}

// ---------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(QWidget* parent) : QGroupBox(parent), m_group(new QButtonGroup(this)) {
    // The layout belongs to the group box; setItems adds the buttons to it.
    new QVBoxLayout(this);
    connect(&m_link, &FieldDataLink::refresh, this, &DBRadioGroup::load);
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::chosen);
}

void DBRadioGroup::setItems(const QStringList& captions, const QVariantList& values) {
    // Old buttons are removed and deleted before new ones are made; each button's id is its index.
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_captions = captions;
    m_values = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        layout()->addWidget(b);
        m_group->addButton(b, i);
    }
    load();
}

int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

void DBRadioGroup::load() {
    for (QAbstractButton* b : m_group->buttons()) b->setEnabled(m_link.canModify());
    Field* f = m_link.field();
    m_loading = true;
    int found = -1;
    if (f && !f->isNull()) {
        const QString v = f->asString();
        for (int i = 0; i < m_captions.size() && found < 0; ++i) {
            // A value list shorter than the captions lets the later captions stand for themselves:
            // captions {A, B, C} with values {1, 2} store "C" for the third.
            const QString item = i < m_values.size() ? m_values[i].toString() : m_captions[i];
            if (item == v) found = i;
        }
    }
    // An exclusive group cannot uncheck its last checked button, so exclusivity is off while every
    // button is set, leaving none checked when nothing matched.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons()) b->setChecked(m_group->id(b) == found);
    m_group->setExclusive(true);
    m_loading = false;
}

void DBRadioGroup::chosen(int index) {
    if (m_loading || index < 0) return;
    // The same index-to-value rule as load.
    const QVariant v = index < m_values.size() ? m_values[index] : QVariant(m_captions[index]);
    if (!m_link.write(v)) load();
}

// ------------------------------------------------------------ DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The lowest date stands for an empty field.
    setMinimumDate(QDate(1899, 12, 30));
    // At the minimum date the edit shows this blank text in place of a date.
    setSpecialValueText(QStringLiteral(" "));
    connect(&m_link, &FieldDataLink::refresh, this, &DBDateEdit::load);
    connect(&m_link, &FieldDataLink::updateRecord, this, &DBDateEdit::commit);
    // dateChanged also fires for setDate, so m_loading keeps loads out; the first user change
    // enters edit state.
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_loading || m_link.isModified()) return;
        if (!m_link.edit()) {
            load();
            return;
        }
        m_loading = true;
        setDate(d);
        m_loading = false;
        m_link.setModified(true);
    });
    // Enter or losing focus writes the date.
    connect(this, &QDateEdit::editingFinished, this, &DBDateEdit::commit);
    load();
}

void DBDateEdit::load() {
    QDateEdit::setReadOnly(!m_link.canModify());
    if (m_link.isModified()) return;
    Field* f = m_link.field();
    m_loading = true;
    // A null field shows the minimum date, which reads as blank.
    setDate(f && !f->isNull() ? f->asDate() : minimumDate());
    m_loading = false;
}

bool DBDateEdit::commit() {
    if (!m_link.isModified()) return true;
    const QDate d = date();
    // The minimum date is written back as null.
    return m_link.write(d == minimumDate() ? QVariant() : QVariant(d));
}

void DBDateEdit::focusOutEvent(QFocusEvent* event) {
    QDateEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) commit();
}

// ------------------------------------------------------------ DBSpinEdit

DBSpinEdit::DBSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    // Replaces QDoubleSpinBox's default range of 0 to 99.99.
    setRange(-1e12, 1e12);
    connect(&m_link, &FieldDataLink::refresh, this, &DBSpinEdit::load);
    connect(&m_link, &FieldDataLink::updateRecord, this, &DBSpinEdit::commit);
    // The first user change of the value enters edit state, as in DBDateEdit.
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_loading || m_link.isModified()) return;
        if (!m_link.edit()) {
            load();
            return;
        }
        m_loading = true;
        setValue(v);
        m_loading = false;
        m_link.setModified(true);
    });
    connect(this, &QDoubleSpinBox::editingFinished, this, &DBSpinEdit::commit);
    load();
}

void DBSpinEdit::load() {
    QDoubleSpinBox::setReadOnly(!m_link.canModify());
    if (m_link.isModified()) return;
    Field* f = m_link.field();
    m_loading = true;
    // Integer fields show no decimals; others at least 2, keeping more once set higher.
    if (f) setDecimals(isInteger(f->dataType()) ? 0 : qMax(decimals(), 2));
    setValue(f ? f->asFloat() : 0.0);
    m_loading = false;
}

bool DBSpinEdit::commit() {
    if (!m_link.isModified()) return true;
    const double v = value();
    Field* f = m_link.field();
    const bool integer = f && isInteger(f->dataType());
    // Integer fields get the value rounded: 2.5 is stored as 3.
    return m_link.write(integer ? QVariant(qint64(qRound64(v))) : QVariant(v));
}

void DBSpinEdit::focusOutEvent(QFocusEvent* event) {
    QDoubleSpinBox::focusOutEvent(event);
    // Unlike the other edits this one commits on every focus loss, popups included.
    commit();
}

// --------------------------------------------------------------- DBImage

DBImage::DBImage(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setScaledContents(false);
    connect(&m_link, &FieldDataLink::refresh, this, &DBImage::load);
}

void DBImage::load() {
    Field* f = m_link.field();
    QPixmap pix;
    // The field's bytes are decoded by QPixmap's own format detection; a null field or undecodable
    // bytes show an empty label.
    if (f && !f->isNull()) pix.loadFromData(f->value().toByteArray());
    if (pix.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Scaled to the label's size at the time of loading, keeping the aspect ratio.
    setPixmap(pix.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool DBImage::setImageData(const QByteArray& bytes) {
    // Empty bytes are stored as null.
    return m_link.write(bytes.isEmpty() ? QVariant() : QVariant(bytes));
}

}  // namespace platform
