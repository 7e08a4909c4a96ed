#pragma once

#include "servers/ServerRecord.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ksbcc {

class ServerTreeModel;

// Result of the editor's connection test.
struct ServerTestResult {
    bool ok = false;
    QString version;
    QString failure; // why it failed, for the operator
    // HTTPS: "host:port" of a server whose certificate no authority vouches for and that the
    // operator has not accepted ("" otherwise): the editor offers to accept it.
    QString untrustedServer;
};

// The dialog that adds a server or edits the selected one. OK with a field empty keeps it open
// and names the field; OK with a server that is listed already keeps it open, says so and selects
// that server; otherwise OK puts the new node under "root" (after removing the edited one).
// Test only reports.
class AddServer : public QDialog
{
    Q_OBJECT
public:
    using Tester = std::function<void(const ServerRecord &record, std::function<void(ServerTestResult)> done)>;

    AddServer(ServerTreeModel *model, bool sEdit, QWidget *parent = nullptr);

    bool sEdit() const { return m_sEdit; }
    void setRecord(const ServerRecord &record);
    // What the boxes hold, address normalised.
    ServerRecord record() const;
    // The connection test; a status query to the server unless replaced.
    void setTester(Tester tester) { m_tester = std::move(tester); }
    QString testLine(int line) const;
    // What OK could not do ("" when nothing stood in its way).
    QString notice() const;

private:
    void onButton(int index);
    void normaliseAddress();
    void runTest();
    // Shows the server's certificate with its fingerprint; true when the operator accepted it.
    bool offerTrust(const QString &hostPort);
    void store();
    void showNotice(const QString &text, QLineEdit *focus = nullptr);

    ServerTreeModel *m_model;
    bool m_sEdit;
    QString m_editedKey; // the node selected when the dialog opened to edit it
    Tester m_tester;
    QLineEdit *m_server;
    QLineEdit *m_username;
    QLineEdit *m_password;
    QCheckBox *m_otherHosts;
    QGroupBox *m_frame;
    QLabel *m_result1;
    QLabel *m_result2;
    QLabel *m_notice;
    QList<QPushButton *> m_buttons;
    bool m_testing = false;
};

} // namespace ksbcc
