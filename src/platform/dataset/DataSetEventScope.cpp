#include "DataSetEventScope.h"

#include "ClientDataSet.h"

#include <QHash>

namespace platform {

namespace {

// Scopes held on each data set, oldest first (GUI thread only).
QHash<const ClientDataSet*, QList<DataSetEventScope*>>& stacks() {
    static QHash<const ClientDataSet*, QList<DataSetEventScope*>> s;
    return s;
}

}  // namespace

DataSetEventScope::DataSetEventScope(ClientDataSet& dataSet) : m_dataSet(&dataSet), m_saved(dataSet.events()) {
    stacks()[&dataSet].append(this);
}

DataSetEventScope::~DataSetEventScope() { release(); }

void DataSetEventScope::release() {
    if (m_released) return;
    m_released = true;
    for (const auto& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    for (auto it = stacks().begin(); it != stacks().end(); ++it) {
        QList<DataSetEventScope*>& stack = it.value();
        const qsizetype at = stack.indexOf(this);
        if (at < 0) continue;
        if (at + 1 < stack.size()) {
            // A later window still holds the data set: what it saved were our
            // hooks, which go now; it gives back what we found instead.
            stack[at + 1]->m_saved = m_saved;
        } else if (m_dataSet) {
            m_dataSet->events() = m_saved;
        }
        stack.removeAt(at);
        if (stack.isEmpty()) stacks().erase(it);
        break;
    }
}

}  // namespace platform
