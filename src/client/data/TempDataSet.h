#pragma once
// A data set of the pool (GetTempDataSet) for the length of a scope: it is
// closed, and so free for the next caller, when the scope ends, also when an
// exception leaves it.
//
//   TempDataSet tmp;
//   tmp->setCommandText("select BH, MC from SRZCLB where ID = 5");
//   tmp->open();

namespace platform {
class ClientDataSet;
}

class TempDataSet {
public:
    TempDataSet();
    ~TempDataSet();
    TempDataSet(const TempDataSet&) = delete;
    TempDataSet& operator=(const TempDataSet&) = delete;

    platform::ClientDataSet* operator->() const { return m_ds; }
    platform::ClientDataSet& operator*() const { return *m_ds; }
    platform::ClientDataSet* get() const { return m_ds; }

private:
    platform::ClientDataSet* m_ds;
};
