#pragma once

#include "session/ViewerFile.h"

#include <QByteArray>

class QWidget;

namespace ksbcc {

class ServerTreeModel;

// What opening a viewer file asks before anything is sent.

// A file not known here (see ViewerTrust.h) lists the servers it will contact and asks whether
// to go on; yes is remembered for the file's contents. True when the file may open.
bool mayContactViewerHosts(QWidget *parent, const QByteArray &bytes, const ViewerFile &file);

// Cells saved without their server's password: from the operator's own list where the address
// matches, otherwise asked once per server without echo. Cancelled: that server's cells stay empty.
void fillViewerPasswords(QWidget *parent, const ServerTreeModel &tree, ViewerFile &file);

// Before saving: says that the file holds the servers' passwords and offers to leave them out.
enum class ViewerPasswordChoice { LeaveOut, Keep, Cancel };
ViewerPasswordChoice askViewerPasswordChoice(QWidget *parent);

} // namespace ksbcc
