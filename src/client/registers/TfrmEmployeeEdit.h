#pragma once
// The staff editor ("员工信息"): personal, job, contract and leaving details
// on two pages, and one photo per employee (JPEG, BMP or PNG, at most 5 MB)
// kept in YG_Pict.

#include "forms/TfrmComEdit.h"

#include <QByteArray>

class QLabel;
class QPushButton;
class QToolButton;

namespace platform {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmEmployeeEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmEmployeeEdit(QWidget* parent = nullptr);

    static constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;

    platform::DBEdit *edBH, *edXM, *edS1;
    platform::DBComboBox *cbXB, *cbLZLX;
    platform::DBLookupComboBox *cbBM, *cbYGLB;
    QToolButton* btnNewDept;
    QWidget* TabSheet_QTXX;
    QLabel* Image1;
    QPushButton *btnLoadPic, *btnClearPic;

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    void sDataChange(platform::Field* field) override;
    void btnOk_NewClick() override;
    void btnInsert_NewClick() override;

    void ShowPhoto();
    void LoadPhoto();
    void ClearPhoto();
    // Opens the department register; the department list is read again after it.
    void btnNewDeptClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Replaces the employee's photo in one batch; false after the message.
    bool StorePhoto(qint64 employeeId, const QByteArray& bytes, const QString& ext);
    void storePendingPhoto();
    QByteArray m_pendingPhoto;
    QString m_pendingExt;
};
