#pragma once
// The one way the frameworks store a data set's changes: the change log goes
// to the server in one batch (all or nothing). When the server refuses, every
// unsent change is undone in the data set (a refused delete puts the row
// back, with the server unchanged) and the user is told why.

#include <QString>
#include <exception>

namespace platform {
class ClientDataSet;
}

// What becomes of the change log when the server refuses it.
enum class OnRefusal {
    Undo,  // the data set shows the server's rows again
    Keep,  // the changes stay for the user to correct (the caller goes on from there)
};

// Sends the change log; true when everything was stored (or nothing was pending).
bool SendChanges(platform::ClientDataSet& dataSet, const QString& caption, OnRefusal onRefusal = OnRefusal::Undo);

// Deletes the current row and sends the deletion at once; false when the
// delete was refused (by the data set's own checks or by the server).
// With a reference kind (References.h) and the row's table, the deletion's
// batch first checks that nothing refers to the row, so a bill stored on
// another workstation after the window's own check still stops the delete.
bool DeleteAndSend(platform::ClientDataSet& dataSet, const QString& caption, const QString& referenceKind = {},
                   const QString& table = {});

// The text a refusal shows: what went wrong for the user, then the server's words.
QString RefusalText(const QString& what, const std::exception_ptr& error);
