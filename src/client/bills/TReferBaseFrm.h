#pragma once
// The reference window: fully audited source bills of one kind within a date
// range, their lines with the quantity already copied into bills of the
// referencing kind, whole source bills ticked, and the ticked lines copied
// into the bill being entered with the source bill number and line number
// (SRCNO, SRCSEQ). Lines copied in full are no longer offered. The opener
// sets the tables and the target before showing it.

#include "widgets/FrmRoot.h"

#include <QSet>
#include <QString>

class QDateEdit;
class QLabel;
class QPushButton;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSource;
}  // namespace platform

class TReferBaseFrm : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TReferBaseFrm(QWidget* parent = nullptr);
    ~TReferBaseFrm() override;

    // Components.
    QDateEdit *dtpRqa, *dtpRqb;
    QPushButton *btnFind, *btnOk, *btnCancel;
    QWidget* PartnerPanel;        // the order windows' partner choice
    platform::DataGrid* DBGrid1;  // source bills
    platform::DataGrid* DBGrid2;  // their lines
    platform::ClientDataSet* cdsMaster;
    platform::ClientDataSet* cdsDetail;
    platform::DataSource *sMaster, *sDetail;

    // Settings.
    void SetSrcZbTable(const QString& table);  // also the caption
    QString FSrcZbTable, FSrcMxTable, FDestMxTable;
    platform::ClientDataSet* FTargetDataSet = nullptr;

    // State.
    QString FCondition;
    QString FIDList;
    qint64 FPartnerID = 0;

    void FormShow();
    virtual void btnFindClick();
    virtual void btnOkClick();
    // Ticks or unticks the current source bill with its lines.
    void ToggleCurrentBill();
    bool isTicked(qint64 headerId) const { return m_ticked.contains(headerId); }

    void setVisible(bool visible) override;

protected:
    // The first piece of the source-header query (the order windows name YWY as JSR).
    virtual QString MasterSelect() const;
    // The partner condition of the order windows (" and GYSID=5"), else empty.
    virtual QString PartnerCondition() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void copyTickedLines();
    void positionLines();
    bool m_shown = false;
    QSet<qint64> m_ticked;
};
