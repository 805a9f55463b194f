#pragma once
// Short construction of an editor's data-aware controls.

#include "widgets/DataControls.h"

#include <QFormLayout>

// A control bound to `field` of `source`, named and added to `form` under `label`.
template <class Control>
Control* addBoundField(QFormLayout* form, platform::DataSource* source, const char* name, const char* field,
                       const char* label) {
    auto* c = new Control(form->parentWidget());
    c->setObjectName(QLatin1String(name));
    c->setDataSource(source);
    c->setDataField(QLatin1String(field));
    form->addRow(QString::fromUtf8(label), c);
    return c;
}
