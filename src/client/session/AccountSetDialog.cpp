/*
 * Builds the account-set picker: a data set over the dspAccounts provider with four declared text
 * fields, a read-only grid showing two of them and a context menu of new, delete and rename items.
 * The helpers read the current row's trimmed text, move to the first row and ask before a
 * deletion.
 */
#include "AccountSetDialog.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QHeaderView>
#include <QMenu>

AccountSetDialog::AccountSetDialog(const QString& numberLabel, QWidget* parent) : QDialog(parent) {
    Accounts = new platform::ClientDataSet(this);
    Accounts->setObjectName(QStringLiteral("cdsAccounts"));
    Accounts->setProviderName(QStringLiteral("dspAccounts"));
    Accounts->setConnection(Data->cn.get());
    // Each field is a 50-character wide string; the caller's label names AccountNo in the data
    // set, while the grid's column title stays fixed.
    const struct {
        const char* name;
        QString label;
    } fields[] = {{"CompanyCode", QStringLiteral("公司编码")},
                  {"AccountNo", numberLabel},
                  {"AccountName", QStringLiteral("帐套名称")},
                  {"CompanyName", QStringLiteral("单位名称")}};
    for (const auto& f : fields) {
        platform::FieldDef def;
        def.name = QLatin1String(f.name);
        def.type = platform::FieldType::WideString;
        def.size = 50;
        def.displayLabel = f.label;
        Accounts->addFieldDef(def);
    }
    sAccounts = new platform::DataSource(Accounts, this);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(sAccounts);
    platform::GridColumn no;
    no.fieldName = QStringLiteral("AccountNo");
    no.title = QStringLiteral("帐套编码");
    platform::GridColumn name;
    name.fieldName = QStringLiteral("AccountName");
    name.title = QStringLiteral("帐套名称");
    DBGrid1->setColumns({no, name});
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNewZT = PopupMenu1->addAction(QStringLiteral("新建帐套..."));
    mnuNewZT->setObjectName(QStringLiteral("mnuNewZT"));
    mnuDeleteZT = PopupMenu1->addAction(QStringLiteral("删除帐套..."));
    mnuDeleteZT->setObjectName(QStringLiteral("mnuDeleteZT"));
    mnuEditZT = PopupMenu1->addAction(QStringLiteral("修改帐套名称..."));
    mnuEditZT->setObjectName(QStringLiteral("mnuEditZT"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position comes in viewport coordinates, so it is mapped from the viewport to
    // place the menu at the cursor.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
}

AccountSetDialog::~AccountSetDialog() = default;

// An inactive data set counts the same as an empty one.
bool AccountSetDialog::hasRow() const { return Accounts->isActive() && !Accounts->isEmpty(); }

QString AccountSetDialog::currentText(const char* field) const {
    // Trimmed, since the values may carry padding.
    return Accounts->fieldByName(QLatin1String(field))->asString().trimmed();
}

// Does nothing when there are no rows.
void AccountSetDialog::focusFirstRow() {
    if (!hasRow()) return;
    Accounts->first();
    DBGrid1->setFocus();
}

bool AccountSetDialog::confirmDeletion(const QString& name) {
    // True only for Ok; Cancel is the default button, so pressing Enter declines.
    return platform::DialogService::ask(QStringLiteral("真的要删除<") + name + QStringLiteral(">帐套吗？"),
                                        QStringLiteral("提醒"), platform::MsgIcon::Question,
                                        platform::Ok | platform::Cancel, platform::Cancel) == platform::Ok;
}
