/*
 * A reference window with the base behaviour, only its name and title set.
 */
#include "TRef_PublicFrm.h"

TRef_PublicFrm::TRef_PublicFrm(QWidget* parent) : TReferBaseFrm(parent) {
    setObjectName(QStringLiteral("Ref_PublicFrm"));
    setWindowTitle(QStringLiteral("引用公共模板"));
}
