/*
 * Builds and runs the staff record editor over Data->sYg, with bound fields spread over a basic
 * page and an "其他信息" page. FormShow fills the department, category and option lists before the
 * base form's show runs. While a record is edited, leaving the name box writes its pinyin initials
 * into S1, and sDataChange keeps the shown department and category names in step with their keys
 * and reloads the photo when the record changes. Photos live in YG_Pict, keyed by ygid. A saved
 * employee's photo is written at once. A new employee's photo waits in m_pendingPhoto until
 * SaveRecord succeeds, and is then stored under FLastID.
 */
#include "TfrmEmployeeEdit.h"

#include "PinyinInitials.h"
#include "ProjectCombos.h"
#include "TDepartFrm.h"
#include "forms/EditorFields.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::DialogService;

namespace {

// Maps a lower-case extension, dot included, to a Qt image format name. Both callers lower the
// suffix first, so "Face.JPEG" arrives as ".jpeg" and gives "JPG". Any other extension gives
// nullptr, which ShowPhoto and LoadPhoto both treat as not a picture.
const char* imageFormat(const QString& ext) {
    if (ext == QLatin1String(".bmp")) return "BMP";
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return "JPG";
    if (ext == QLatin1String(".png")) return "PNG";
    return nullptr;
}

}  // namespace

TfrmEmployeeEdit::TfrmEmployeeEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmEmployeeEdit"));
    setWindowTitle(QStringLiteral("员工信息"));
    // Without Data every bound control gets a null source, so the form still builds but shows
    // nothing.
    platform::DataSource* src = Data ? Data->sYg : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();

    QFormLayout* f = JBXXLayout;
    using platform::DBEdit;
    edBH = addBoundField<DBEdit>(f, src, "edBH", "BH", "编    号：");
    edXM = addBoundField<DBEdit>(f, src, "edXM", "XM", "姓    名：");
    edS1 = addBoundField<DBEdit>(f, src, "edS1", "S1", "助 记 码：");
    // The object name "XB" equals the field name. dsOnNewRecord starts a new record on "男", the
    // first of the two fixed items.
    cbXB = addBoundField<platform::DBComboBox>(f, src, "XB", "XB", "性    别：");
    cbXB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // A department missing from the list is added without leaving the editor.
    auto* deptBox = new QWidget(f->parentWidget());
    // Puts the department lookup and its button on one form row. The lookup takes the stretch, so
    // the button stays at its natural width.
    auto* deptLine = new QHBoxLayout(deptBox);
    deptLine->setContentsMargins(0, 0, 0, 0);
    cbBM = new platform::DBLookupComboBox(deptBox);
    cbBM->setObjectName(QStringLiteral("cbBM"));
    cbBM->setDataSource(src);
    cbBM->setDataField(QStringLiteral("BMID"));
    btnNewDept = new QToolButton(deptBox);
    btnNewDept->setObjectName(QStringLiteral("btnNewDept"));
    btnNewDept->setText(QStringLiteral("新增部门"));
    // Keeps Tab moving from field to field without stopping on the button.
    btnNewDept->setFocusPolicy(Qt::NoFocus);
    deptLine->addWidget(cbBM, 1);
    deptLine->addWidget(btnNewDept);
    f->addRow(QStringLiteral("部    门："), deptBox);
    cbYGLB = addBoundField<platform::DBLookupComboBox>(f, src, "cbYGLB", "YGLBID", "员工类别：");
    // Option lists: the combo's name chooses its group.
    auto option = [&](QFormLayout* form, const char* name, const char* label) {
        // The object name is the field name, which is how FormShow finds these combos with
        // findChild to fill each one from its option group.
        auto* c = addBoundField<platform::DBComboBox>(form, src, name, name, label);
        // Editable, so a value not yet in the group can still be typed in.
        c->setEditable(true);
        return c;
    };
    option(f, "MZ", "民    族：");
    option(f, "XL", "学    历：");
    addBoundField<DBEdit>(f, src, "edXUEXIAO", "XUEXIAO", "毕业院校：");
    addBoundField<DBEdit>(f, src, "edJG", "JG", "籍    贯：");
    addBoundField<platform::DBDateEdit>(f, src, "edBYRQ", "BYRQ", "毕业时间：");
    addBoundField<DBEdit>(f, src, "edZZ", "ZZ", "现居住地：");
    addBoundField<DBEdit>(f, src, "edSFZCODE", "SFZCODE", "身份证号：");
    option(f, "PYXS", "聘用形式：");
    addBoundField<platform::DBDateEdit>(f, src, "edQDRQ", "QDRQ", "合同签订：");
    addBoundField<DBEdit>(f, src, "edLXDH", "LXDH", "联系电话：");
    addBoundField<DBEdit>(f, src, "edMOVEPHONE", "MOVEPHONE", "手    机：");
    addBoundField<platform::DBDateEdit>(f, src, "edCSRQ", "CSRQ", "出生日期：");
    addBoundField<platform::DBDateEdit>(f, src, "edRZRQ", "RZRQ", "入职日期：");

    auto* checks = new QWidget(TabSheet_JBXX);
    auto* checkRow = new QHBoxLayout(checks);
    checkRow->setContentsMargins(0, 0, 0, 0);
    // The four flag boxes share one row. dsOnNewRecord sets each of their fields to false, so a
    // new record never starts with a null flag.
    for (const auto& [name, field, caption] : {std::tuple{"cbHF", "HF", "已 参 保"},
                                               {"cbYWYBZ", "YWYBZ", "业 务 员"},
                                               {"cbLZ", "LZ", "已 离 职"},
                                               {"cbCB", "CB", "已   婚"}}) {
        auto* c = new platform::DBCheckBox(checks);
        c->setObjectName(QLatin1String(name));
        c->setText(QString::fromUtf8(caption));
        c->setDataSource(src);
        c->setDataField(QLatin1String(field));
        checkRow->addWidget(c);
    }
    f->addRow(QString(), checks);

    // The photo beside the first page's fields.
    Image1 = new QLabel(TabSheet_JBXX);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The fixed 120×150 box with scaled contents stretches every photo to this size, whatever the
    // photo's own proportions.
    Image1->setFixedSize(120, 150);
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    btnLoadPic = new QPushButton(QStringLiteral("载入图片"), TabSheet_JBXX);
    btnLoadPic->setObjectName(QStringLiteral("btnLoadPic"));
    btnClearPic = new QPushButton(QStringLiteral("清空图片"), TabSheet_JBXX);
    btnClearPic->setObjectName(QStringLiteral("btnClearPic"));
    auto* photo = new QWidget(TabSheet_JBXX);
    auto* photoBox = new QVBoxLayout(photo);
    photoBox->addWidget(Image1);
    photoBox->addWidget(btnLoadPic);
    photoBox->addWidget(btnClearPic);
    photoBox->addStretch();
    f->addRow(QStringLiteral("照    片："), photo);

    TabSheet_QTXX = new QWidget;
    TabSheet_QTXX->setObjectName(QStringLiteral("TabSheet_QTXX"));
    RzPageClient->addTab(TabSheet_QTXX, QStringLiteral("其他信息"));
    auto* o = new QFormLayout(TabSheet_QTXX);
    option(o, "ZW", "职    务：");
    option(o, "ZUANYE", "专    业：");
    option(o, "JSZC", "技术职称：");
    option(o, "XLLB", "学历类别：");
    option(o, "ZZMM", "政治面貌：");
    option(o, "LAIYUAN", "录用来源：");
    addBoundField<DBEdit>(o, src, "edGZKH", "GZKH", "工资卡号：");
    addBoundField<DBEdit>(o, src, "edJBGZ", "JBGZ", "基本工资：");
    addBoundField<platform::DBDateEdit>(o, src, "edHTDQSJ", "HTDQSJ", "合同到期：");
    // Leaving type offers three fixed choices and is not editable, unlike the option combos.
    cbLZLX = addBoundField<platform::DBComboBox>(o, src, "LZLX", "LZLX", "离职类型：");
    cbLZLX->addItems({QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")});
    addBoundField<DBEdit>(o, src, "edLZYY", "LZYY", "离职原因：");
    addBoundField<DBEdit>(o, src, "edYBH", "YBH", "医 保 号：");
    addBoundField<DBEdit>(o, src, "edSBH", "SBH", "社 保 号：");
    addBoundField<DBEdit>(o, src, "edGJJ", "GJJ", "公 积 金：");
    addBoundField<platform::DBDateEdit>(o, src, "edZZRQ", "ZZRQ", "转正日期：");
    addBoundField<DBEdit>(o, src, "edDWGL", "DWGL", "本单位工龄：");
    addBoundField<DBEdit>(o, src, "edGL", "GL", "工    龄：");
    addBoundField<DBEdit>(o, src, "edDAH", "DAH", "员工档案号：");
    addBoundField<platform::DBDateEdit>(o, src, "edLZRQ", "LZRQ", "离职日期：");
    addBoundField<DBEdit>(o, src, "edS2", "S2", "电子邮件：");
    addBoundField<platform::DBMemo>(o, src, "edGRJL", "GRJL", "个人简历：");
    addBoundField<platform::DBMemo>(o, src, "edBZ", "BZ", "备    注：");

    // Lets eventFilter see edXM losing focus, so S1 can be filled from the name.
    edXM->installEventFilter(this);
    connect(btnLoadPic, &QPushButton::clicked, this, [this] { LoadPhoto(); });
    connect(btnClearPic, &QPushButton::clicked, this, [this] { ClearPhoto(); });
    // Errors from the department register or from the list reload are caught by guardedCall
    // instead of escaping the slot.
    connect(btnNewDept, &QToolButton::clicked, this, [this] { platform::guardedCall([this] { btnNewDeptClick(); }); });
}

void TfrmEmployeeEdit::FormShow() {
    // New records get their ID filled in automatically, and BH, XM and BMID must be filled before
    // a save.
    FAutoNewID = true;
    strMustFields = QStringLiteral("BH;XM;BMID");
    platform::guardedCall([&] {
        if (Data) {
            // Each list data set is opened only if it is closed, so a set already in use elsewhere
            // is not re-read.
            if (!Data->Bm->isActive()) Data->Bm->open();
            if (!Data->Yglb->isActive()) Data->Yglb->open();
            cbBM->setList(Data->Bm, QStringLiteral("ID"), QStringLiteral("MC"));
            cbYGLB->setList(Data->Yglb, QStringLiteral("ID"), QStringLiteral("MC"));
            // A name with no matching combo is skipped. Each combo that is found is filled from
            // Data->Tmp.
            for (const char* name : {"MZ", "XL", "PYXS", "ZW", "ZUANYE", "JSZC", "XLLB", "ZZMM", "LAIYUAN"})
                if (auto* c = findChild<QComboBox*>(QLatin1String(name))) FillProjectCombo(c, *Data->Tmp);
        }
    });
    TfrmComEdit::FormShow();
    // Gives the required fields readable Chinese names. Any field missing from the data set is
    // skipped.
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"BH", "编号"}, {"XM", "姓名"}, {"BMID", "部门"}})
            if (platform::Field* fd = FEditDataSet->findField(QLatin1String(field)))
                fd->setDisplayLabel(QString::fromUtf8(label));
    // Runs after the base show, so the picture matches whichever record the form opened on.
    ShowPhoto();
    edBH->setFocus();
}

void TfrmEmployeeEdit::dsOnNewRecord(ClientDataSet& ds) {
    // The base defaults come first. For example, a record created today gets today's date in both
    // RZRQ and QDRQ.
    TfrmComEdit::dsOnNewRecord(ds);
    const QDate today = QDate::currentDate();
    ds.setValue(QStringLiteral("RZRQ"), today);
    ds.setValue(QStringLiteral("QDRQ"), today);
    ds.setValue(QStringLiteral("MZ"), QStringLiteral("汉族"));
    ds.setValue(QStringLiteral("XB"), QStringLiteral("男"));
    for (const char* flag : {"YWYBZ", "LZ", "HF", "CB"}) ds.setValue(QLatin1String(flag), false);
}

bool TfrmEmployeeEdit::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the name: the mnemonic code follows it.
    if (watched == edXM && event->type() == QEvent::FocusOut && FEditDataSet && FEditDataSet->isActive()) {
        // Commits the box first, so the name read back is what was just typed rather than the last
        // posted value.
        edXM->commit();
        const QString name = FEditDataSet->value(QStringLiteral("XM")).toString();
        // An empty name leaves S1 alone. Any other name overwrites S1 every time, even a code
        // typed by hand.
        if (!name.isEmpty()) {
            if (!platform::isEditing(*FEditDataSet)) FEditDataSet->edit();
            FEditDataSet->setValue(QStringLiteral("S1"), PinyinInitials(name));
        }
    }
    // The event always goes on to the base filter, so focus handling continues.
    return TfrmComEdit::eventFilter(watched, event);
}

void TfrmEmployeeEdit::sDataChange(platform::Field* field) {
    TfrmComEdit::sDataChange(field);
    if (!FEditDataSet) return;
    // A null field is treated as a change of whole record, so only the photo is reloaded.
    if (!field) {
        ShowPhoto();
        return;
    }
    const QString name = field->fieldName().toUpper();
    const struct {
        const char* key;
        const char* shown;
        const char* table;
    } lookups[] = {{"BMID", "aBMMC", "BM"}, {"YGLBID", "aYGLBMC", "YGLB"}};
    for (const auto& l : lookups) {
        if (name != QLatin1String(l.key)) continue;
        platform::Field* shown = FEditDataSet->findField(QLatin1String(l.shown));
        // Without a shown-name field there is nothing to fill, so the method stops.
        if (!shown) return;
        platform::guardedCall([&] {
            // A cleared key also clears the shown name, so a stale department name is not left
            // behind.
            if (field->isNull())
                shown->setValue(QString());
            else
                shown->setValue(GetSqlValue(QStringLiteral("select MC from ") + QLatin1String(l.table) +
                                            QStringLiteral(" where ID = ") + QString::number(field->asInteger())));
        });
    }
}

void TfrmEmployeeEdit::btnNewDeptClick() {
    {
        // The register is a stack object. WA_DeleteOnClose is turned off so closing it does not
        // delete the object, and the scope ends before the reload.
        TDepartFrm departments(this);
        departments.setAttribute(Qt::WA_DeleteOnClose, false);
        departments.exec();
    }
    // The register worked on the same department set: read it afresh for the list.
    if (!Data) return;
    // Closing and reopening re-reads departments added or renamed in the register. reloadList then
    // refreshes the lookup's items.
    Data->Bm->close();
    Data->Bm->open();
    cbBM->reloadList();
}

void TfrmEmployeeEdit::ShowPhoto() {
    // Clearing first means a record with no photo, or an early return, shows an empty box.
    Image1->clear();
    if (!FEditDataSet || !FEditDataSet->isActive() || FEditDataSet->isEmpty()) return;
    const QVariant id = FEditDataSet->value(QStringLiteral("ID"));
    // A row that is not yet saved has no stored photo, so the picture held in m_pendingPhoto is
    // shown instead, if there is one.
    if (id.isNull() || FEditDataSet->state() == DataSetState::Insert) {
        if (!m_pendingPhoto.isEmpty()) Image1->setPixmap(QPixmap::fromImage(QImage::fromData(m_pendingPhoto)));
        return;
    }
    TempDataSet tmp;
    platform::guardedCall([&] {
        // The query may return several rows for the employee. Only the current row (the first
        // after open) is read.
        tmp->setCommandText(QStringLiteral("select * from Yg_Pict where ygid =") + QString::number(id.toLongLong()));
        tmp->open();
        if (!tmp->isEmpty()) {
            const QString ext = tmp->value(QStringLiteral("Ext")).toString().toLower();
            QImage image;
            // An unknown extension or bytes that fail to decode leave the box empty without any
            // message.
            if (const char* format = imageFormat(ext))
                image.loadFromData(tmp->value(QStringLiteral("pict")).toByteArray(), format);
            if (!image.isNull()) Image1->setPixmap(QPixmap::fromImage(image));
        }
    });
}

void TfrmEmployeeEdit::LoadPhoto() {
    platform::FileRequest request;
    request.caption = QStringLiteral("载入图片");
    // The filter lists pairs of description and pattern separated by "|": one entry for all four
    // types, then one for each type.
    request.filter = QStringLiteral(
        "all(*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png|*.jpg;*.jpeg|*.jpg;*.jpeg|"
        "*.bmp|*.bmp|*.png|*.png");
    const QString path = DialogService::instance().openFile(request);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    const QString ext = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    QFile file(path);
    QByteArray bytes;
    // Only a picture of a sane size is stored; anything else is refused whole.
    const bool fits = file.size() <= kMaxPhotoBytes;
    if (fits && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    QImage image;
    const char* format = imageFormat(ext);
    // Four cases get the same message and change nothing: a file too large, an empty read or one
    // that failed to open, an unknown extension, and bytes that do not decode.
    if (!fits || bytes.isEmpty() || !format || !image.loadFromData(bytes, format)) {
        DialogService::ask(QStringLiteral("不支持图片格式！"), windowTitle(), platform::MsgIcon::Warning, platform::Ok);
        return;
    }
    const bool saved = FEditDataSet && FEditDataSet->state() != DataSetState::Insert &&
                       !FEditDataSet->value(QStringLiteral("ID")).isNull();
    // A saved employee's photo is written at once, and the picture changes only if StorePhoto
    // succeeds.
    if (saved) {
        if (StorePhoto(FEditDataSet->value(QStringLiteral("ID")).toLongLong(), bytes, ext))
            Image1->setPixmap(QPixmap::fromImage(image));
    } else {
        // A new or unsaved record keeps the bytes and extension until storePendingPhoto. A later
        // load replaces them.
        m_pendingPhoto = bytes;
        m_pendingExt = ext;
        Image1->setPixmap(QPixmap::fromImage(image));
    }
}

bool TfrmEmployeeEdit::StorePhoto(qint64 employeeId, const QByteArray& bytes, const QString& ext) {
    bool stored = false;
    {
        TempDataSet pict;
        try {
            // The id of -1 opens an empty result that has the table's columns, to take the new
            // row.
            pict->setCommandText(QStringLiteral("select * from yg_pict where id = -1"));
            pict->open();
            pict->append();
            // The photo row gets its own id from the connection's YG_Pict sequence. ygid links it
            // to the employee.
            pict->setValue(QStringLiteral("id"), pict->connection()->nextId(QStringLiteral("YG_Pict")));
            pict->setValue(QStringLiteral("pict"), bytes);
            pict->setValue(QStringLiteral("Ext"), ext);
            pict->setValue(QStringLiteral("ygid"), employeeId);
            pict->post();
            // The delete of every existing photo for this employee is queued before the new row is
            // applied, so after run the employee has only the new photo.
            platform::UpdateBatch batch(*pict->connection());
            batch.execute(QStringLiteral("pTmp"),
                          QStringLiteral("delete from YG_Pict where  ygid=") + QString::number(employeeId));
            batch.apply(*pict);
            batch.run();
            stored = true;
        } catch (const std::exception&) {
            pict->cancelUpdates();
        }
    }
    // The message comes after the temporary set's scope ends, so a failure is reported once the
    // set is gone.
    if (!stored)
        DialogService::ask(QStringLiteral("保存图片失败！"), windowTitle(), platform::MsgIcon::Warning, platform::Ok);
    return stored;
}

void TfrmEmployeeEdit::storePendingPhoto() {
    // Does nothing when no photo is pending or FLastID is empty. For example, a record saved
    // without a photo skips this.
    if (m_pendingPhoto.isEmpty() || !FEditDataSet || FLastID.isEmpty()) return;
    StorePhoto(FLastID.toLongLong(), m_pendingPhoto, m_pendingExt);
    // The pending photo is cleared whether or not the store succeeded. A failure has already shown
    // its message.
    m_pendingPhoto.clear();
    m_pendingExt.clear();
}

void TfrmEmployeeEdit::ClearPhoto() {
    // An unsaved record has no stored photo, so this only drops the pending picture, without
    // asking.
    if (!FEditDataSet || FEditDataSet->state() == DataSetState::Insert ||
        FEditDataSet->value(QStringLiteral("ID")).isNull()) {
        m_pendingPhoto.clear();
        Image1->clear();
        return;
    }
    // The default answer is No, so pressing Enter keeps the photo.
    if (DialogService::ask(QStringLiteral("确实要删除图片吗？"), QStringLiteral("询问"), platform::MsgIcon::Question,
                           platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // The box is cleared only when guardedCall reports that the delete ran.
    if (!platform::guardedCall([&] {
            FEditDataSet->connection()->execute(
                QStringLiteral("pTmp"), QStringLiteral("delete from YG_Pict where  ygid=") +
                                            QString::number(FEditDataSet->value(QStringLiteral("ID")).toLongLong()));
        }))
        return;
    Image1->clear();
}

void TfrmEmployeeEdit::btnOk_NewClick() {
    // Moving focus to edBH first sends focus-out to the box being edited. For example, leaving
    // edXM this way fills S1 before the save.
    edBH->setFocus();
    if (!SaveRecord()) return;
    // Runs only after a successful save, so the pending photo is stored under the new row's ID
    // taken from FLastID.
    storePendingPhoto();
    accept();
}

void TfrmEmployeeEdit::btnInsert_NewClick() {
    if (!SaveRecord()) return;
    // The pending photo is stored before the next record begins, and the box is cleared for it.
    storePendingPhoto();
    Image1->clear();
    // Edit mode "A" appends the next record. Any other mode inserts it at the current position.
    if (FEditMode == QLatin1String("A"))
        FEditDataSet->append();
    else
        FEditDataSet->insert();
    RzPageClient->setCurrentIndex(0);
    edBH->setFocus();
}
