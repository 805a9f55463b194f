#pragma once
// A walk over a data set's rows behind its views: the controls are off while
// the walk runs, and the row the user stood on and the controls come back when
// the walk ends, also when it ends by an exception (then a row left half
// edited is cancelled, not posted).

namespace platform {

class ClientDataSet;

class RowWalk {
public:
    explicit RowWalk(ClientDataSet& dataSet);
    ~RowWalk();
    RowWalk(const RowWalk&) = delete;
    RowWalk& operator=(const RowWalk&) = delete;

private:
    ClientDataSet& m_dataSet;
    int m_keep;
    int m_exceptions;
};

}  // namespace platform
