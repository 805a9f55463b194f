/*
 * Lets the user search the rows a grid's data set has already loaded and moves that data set to
 * the first matching row. The dialog lists the grid's visible column titles in one combo box and
 * their field names in a hidden, parallel combo box; the two are kept at the same index. search()
 * walks the rows either from the first row or from the row after the current one. It compares the
 * chosen field's text with the search text, either whole or as a substring, and ignores Latin case
 * when asked. When nothing matches, it goes back to the starting row and tells the user.
 * UniversalFind runs the dialog modally and returns the text and column last used.
 */
#include "TfrmFindPublic.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ClientDataSet;

namespace {

// Upper case of the Latin letters only.
QString latinUpper(const QString& s) {
    QString r = s;
    // Only a–z move, by 32 code points (for example 'b', 98, becomes 'B', 66); every other
    // character is left alone, so a case-insensitive search ignores case only for ASCII letters.
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return r;
}

}  // namespace

TfrmFindPublic::TfrmFindPublic(platform::DataGrid* grid, ClientDataSet* dataSet, QWidget* parent)
    : QDialog(parent), m_dataSet(dataSet) {
    setObjectName(QStringLiteral("frmFindPublic"));
    setWindowTitle(QStringLiteral("万能查找"));
    auto* form = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtCaption = new QComboBox(this);
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    edtField = new QComboBox(this);
    edtField->setObjectName(QStringLiteral("edtField"));
    edtField->hide();
    edtDirection = new QComboBox(this);
    edtDirection->setObjectName(QStringLiteral("edtDirection"));
    edtDirection->addItems({QStringLiteral("全部数据"), QStringLiteral("当前行向下")});
    checkAll = new QCheckBox(QStringLiteral("全字匹配"), this);
    checkAll->setObjectName(QStringLiteral("checkAll"));
    chkUpCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    chkUpCase->setObjectName(QStringLiteral("chkUpCase"));
    form->addRow(QStringLiteral("查找内容："), edtName);
    form->addRow(QStringLiteral("查找字段："), edtCaption);
    form->addRow(QStringLiteral("搜索方向："), edtDirection);
    auto* checks = new QHBoxLayout;
    checks->addWidget(checkAll);
    checks->addWidget(chkUpCase);
    form->addRow(checks);

    btOk = new QPushButton(QStringLiteral("查  找(&F)"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btReplace = new QPushButton(QStringLiteral("下一个(&D)"), this);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btCancel = new QPushButton(QStringLiteral("取  消(&C)"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btOk);
    buttons->addWidget(btReplace);
    buttons->addWidget(btCancel);
    buttons->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addLayout(form, 1);
    main->addLayout(buttons);

    // Without a grid both combo boxes stay empty, and search() then returns false at once because
    // the current index is -1.
    if (grid) {
        for (int c : grid->visibleColumns()) {
            const platform::GridColumn& col = grid->column(c);
            QString title = col.title;
            if (title.isEmpty() && dataSet)
                if (platform::Field* f = dataSet->findField(col.fieldName)) title = f->displayLabel();
            // The title falls back from the column title to the field's display label and then to
            // the bare field name.
            if (title.isEmpty()) title = col.fieldName;
            edtCaption->addItem(
                title.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            edtField->addItem(col.fieldName);
        }
    }
    // Keeps the hidden field list at the caption's index; search() reads the field name at that
    // shared index.
    connect(edtCaption, &QComboBox::currentIndexChanged, edtField, &QComboBox::setCurrentIndex);
    connect(btOk, &QPushButton::clicked, this, &TfrmFindPublic::btOkClick);
    connect(btReplace, &QPushButton::clicked, this, &TfrmFindPublic::btReplaceClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmFindPublic::search(bool fromNext) {
    // These are recorded before any check, so the caller gets the last entered values even when
    // the search stops early.
    FindIndex = edtCaption->currentIndex();
    FindText = edtName->text();
    // No data set, an inactive data set or no chosen column gives false without showing a message.
    if (!m_dataSet || !m_dataSet->isActive() || FindIndex < 0) return false;
    platform::Field* field = m_dataSet->findField(edtField->itemText(FindIndex));
    if (!field) return false;
    const bool whole = checkAll->isChecked();
    const bool caseSensitive = chkUpCase->isChecked();
    const QString wanted = caseSensitive ? FindText : latinUpper(FindText);
    // Each step of the walk below moves the current row; controls are re-enabled on every way out,
    // including the rethrow.
    m_dataSet->disableControls();
    const int remembered = m_dataSet->recNo();
    bool found = false;
    try {
        if (fromNext)
            m_dataSet->next();
        else
            m_dataSet->first();
        if (!(fromNext && remembered == m_dataSet->recNo())) {  // next() at the last row stays there
            for (; !m_dataSet->eof(); m_dataSet->next()) {
                QString value = field->asString();
                if (!caseSensitive) value = latinUpper(value);
                // With whole-word matching "AB" matches only "AB"; without it, "AB" also matches
                // "XABY". An empty text never reaches here, because both buttons return first.
                if (whole ? value == wanted : value.contains(wanted)) {
                    found = true;
                    break;
                }
            }
        }
        // On a miss the starting row comes back, but only when its number was positive.
        if (!found && remembered > 0) m_dataSet->setRecNo(remembered);
    } catch (...) {
        m_dataSet->enableControls();
        throw;
    }
    m_dataSet->enableControls();
    if (!found)
        platform::DialogService::inform(QStringLiteral("数据没找到，请重新输入条件!"), QStringLiteral("万能查找"));
    return found;
}

void TfrmFindPublic::btOkClick() {
    // An empty search text does nothing, and the dialog stays open.
    if (edtName->text().isEmpty()) return;
    // Direction index 1 starts after the current row, and any other index starts at the first row;
    // the dialog closes only when a row is found.
    if (search(edtDirection->currentIndex() == 1)) accept();
}

void TfrmFindPublic::btReplaceClick() {
    if (edtName->text().isEmpty()) return;
    // The next button always continues after the current row and leaves the dialog open whatever
    // the result.
    search(true);
}

void UniversalFind(platform::DataGrid* grid, ClientDataSet* dataSet, QString& text, int& columnIndex) {
    TfrmFindPublic dlg(grid, dataSet, grid ? grid->window() : nullptr);
    dlg.edtName->setText(text);
    // A negative column index becomes 0, and an index beyond the list leaves the combo box's
    // default selection.
    const int index = columnIndex < 0 ? 0 : columnIndex;
    if (index < dlg.edtCaption->count()) dlg.edtCaption->setCurrentIndex(index);
    dlg.exec();
    // If the user never searched, FindText is empty and the box's current text is returned
    // instead; for example, typing and then cancelling returns the typed text.
    text = dlg.FindText.isEmpty() ? dlg.edtName->text() : dlg.FindText;
    columnIndex = dlg.edtCaption->currentIndex();
}
