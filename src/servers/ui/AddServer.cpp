/*
 * Builds the modal server editor: address, user and password fields, a checkbox, a notice line
 * hidden until OK is refused, a test frame with two result lines, and OK, Cancel and Test buttons.
 * Each button reaches onButton with its position, and every press first rewrites the address box
 * in normalised form. Test hands the record to the tester and fills the result lines when it
 * answers; an unaccepted certificate leads to an offer to trust it and, if accepted and stored, to
 * a new test. OK checks the required fields and duplicates before replacing the edited node and
 * adding the new one under the root.
 */
#include "servers/ui/AddServer.h"

#include "servers/ui/ServerConnection.h"

#include "protocol/CertificateProbe.h"
#include "protocol/KnownServers.h"
#include "servers/ServerAddress.h"
#include "servers/ServerList.h"
#include "servers/ServerTreeModel.h"
#include "support/Translate.h"
#include "support/ui/MaskStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksbcc {

AddServer::AddServer(ServerTreeModel *model, bool sEdit, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_sEdit(sEdit)
    , m_editedKey(sEdit && model ? model->selectedKey() : QString())
    , m_tester(testServerConnection)
    , m_server(new QLineEdit(this))
    , m_username(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_otherHosts(new QCheckBox(this))
    , m_frame(new QGroupBox(this))
    , m_result1(new QLabel(m_frame))
    , m_result2(new QLabel(m_frame))
    , m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("AddServer"));
    setWindowTitle(Translate(sEdit ? QStringLiteral("Edit server...") : QStringLiteral("Add server...")));
    setModal(true);

    const QStringList labelTexts {QStringLiteral("Server address:"), QStringLiteral("Username:"),
                                  QStringLiteral("Password:")};
    QList<QLabel *> labels;
    for (int i = 0; i < labelTexts.size(); ++i) {
        auto *label = new QLabel(Translate(labelTexts.at(i)), this);
        label->setObjectName(QStringLiteral("Labels%1").arg(i));
        labels.append(label);
    }
    m_server->setObjectName(QStringLiteral("aServer"));
    m_username->setObjectName(QStringLiteral("aUsername"));
    m_password->setObjectName(QStringLiteral("aPassword"));
    setMaskCharacter(m_password, QLatin1Char('+'));
    m_server->setMinimumWidth(260);
    labels[0]->setBuddy(m_server);
    labels[1]->setBuddy(m_username);
    labels[2]->setBuddy(m_password);

    auto *example = new QLabel(Translate(QStringLiteral("Example: 192.168.12.1:1001 or https://192.168.12.1:1443")), this);
    example->setObjectName(QStringLiteral("Labels5"));
    example->setEnabled(false);

    // Off by default: a report could otherwise send the credentials to any host it names.
    m_otherHosts->setObjectName(QStringLiteral("aOtherHosts"));
    m_otherHosts->setText(Translate(QStringLiteral("Camera pictures may come from other hosts (they get this user name and password)")));

    m_frame->setObjectName(QStringLiteral("aFrame"));
    m_frame->setTitle(Translate(QStringLiteral("Test:")));
    m_result1->setObjectName(QStringLiteral("Labels3"));
    m_result2->setObjectName(QStringLiteral("Labels4"));
    for (QLabel *l : {m_result1, m_result2}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true); // a reason may be longer than the dialog is wide
        l->setMinimumHeight(l->fontMetrics().height());
    }
    m_notice->setObjectName(QStringLiteral("aNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->hide();
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->addWidget(m_result1);
    frameLayout->addWidget(m_result2);

    const QStringList buttonTexts {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Test")};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < buttonTexts.size(); ++i) {
        // The button's position is its meaning in onButton (0 OK, 1 Cancel, 2 Test), so this order
        // and the index captured below must stay in step; runTest also reaches the Test button as
        // m_buttons[2].
        auto *button = new QPushButton(Translate(buttonTexts.at(i)), this);
        button->setObjectName(QStringLiteral("buttons%1").arg(i));
        // No button becomes default by taking focus, so Enter stays with OK, made default below.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { onButton(i); });
        buttons->addWidget(button);
        m_buttons.append(button);
    }
    m_buttons[0]->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(labels[0], 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(example, 1, 1);
    grid->addWidget(labels[1], 2, 0);
    grid->addWidget(m_username, 2, 1);
    grid->addWidget(labels[2], 3, 0);
    grid->addWidget(m_password, 3, 1);
    grid->addWidget(m_otherHosts, 4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_notice);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    // The dialog takes its layout's size, growing or shrinking when the notice is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AddServer::setRecord(const ServerRecord &record)
{
    m_server->setText(record.address);
    m_username->setText(record.user);
    m_password->setText(record.password);
    m_otherHosts->setChecked(record.otherStreamHosts);
}

ServerRecord AddServer::record() const
{
    // TAB separates the stored fields, so none may hold one.
    const auto clean = [](QString text) { return text.remove(QLatin1Char('\t')); };
    // For example a password typed as "ab<TAB>c" is stored as "abc".
    return {clean(normaliseServerAddress(m_server->text())), clean(m_username->text()), clean(m_password->text()),
            m_otherHosts->isChecked()};
}

QString AddServer::testLine(int line) const
{
    // Any line other than 1 reads the second label.
    return line == 1 ? m_result1->text() : m_result2->text();
}

QString AddServer::notice() const
{
    return m_notice->text();
}

void AddServer::showNotice(const QString &text, QLineEdit *focus)
{
    m_notice->setText(text);
    // An empty text hides the notice line instead of leaving an empty gap.
    m_notice->setVisible(!text.isEmpty());
    if (focus)
        focus->setFocus();
}

void AddServer::normaliseAddress()
{
    m_server->setText(normaliseServerAddress(m_server->text()));
}

void AddServer::onButton(int index)
{
    // Runs before every action, so both the test and the stored key use the same address form the
    // operator sees in the box.
    normaliseAddress();
    switch (index) {
    case 0:
        store();
        break;
    case 1:
        reject();
        break;
    case 2:
        runTest();
        break;
    }
}

void AddServer::runTest()
{
    // A second press while a test runs is ignored; the Test button is also disabled until the
    // answer comes.
    if (m_testing)
        return;
    m_result1->setText(Translate(QStringLiteral("Connecting...")));
    m_result2->setText(Translate(QStringLiteral("Wait...")));
    // With no tester the failure shows at once, and m_testing is never set, so Test stays usable.
    if (!m_tester) {
        m_result1->setText(Translate(QStringLiteral("Test failed")));
        m_result2->clear();
        return;
    }
    m_testing = true;
    m_buttons[2]->setEnabled(false);
    // The answer may come after the dialog is gone: the guarded pointer is null then and the
    // callback does nothing.
    QPointer<AddServer> self(this);
    m_tester(record(), [self](ServerTestResult result) {
        if (!self)
            return;
        self->m_testing = false;
        self->m_buttons[2]->setEnabled(true);
        if (result.ok) {
            self->m_result1->setText(Translate(QStringLiteral("Test OK")));
            self->m_result2->setText(Translate(QStringLiteral("Version:")) + QLatin1Char(' ') + result.version);
        } else {
            self->m_result1->setText(Translate(QStringLiteral("Test failed")));
            self->m_result2->setText(result.failure);
            // m_testing is already cleared here, so the repeated test is not turned away; it runs
            // only after the operator accepted and the certificate was stored.
            if (!result.untrustedServer.isEmpty() && self->offerTrust(result.untrustedServer))
                self->runTest();
        }
    });
}

bool AddServer::offerTrust(const QString &hostPort)
{
    const ProbeResult probe = probeAddressCertificate(hostPort);
    // Without a certificate there is nothing to show, so the operator is not asked.
    if (!probe.certificate)
        return false;
    const CertificateInfo &c = *probe.certificate;
    QMessageBox box(QMessageBox::Warning, Translate(QStringLiteral("Server certificate")),
                    Translate(QStringLiteral("No certificate authority known to this computer vouches for the certificate of %1. Servers often come with a certificate of their own: accept it only if its fingerprint is the one the server's administrator gives you."))
                        .arg(hostPort),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("trustCertificate"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(Translate(QStringLiteral("SHA-256 fingerprint:\n%1\n\nIssued to: %2\nIssued by: %3\nValid until: %4\n\nTrust this certificate for this server?"))
                               .arg(c.fingerprint, c.subject, c.issuer, QLocale().toString(c.validUntil, QLocale::ShortFormat)));
    // No is the default, so Enter or Escape leaves the certificate untrusted.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return false;
    // When the certificate cannot be written, the reason replaces the failure line and no new test
    // runs.
    if (!KnownServers::trust({hostPort, c.fingerprint, c.keyPin})) {
        m_result2->setText(Translate(QStringLiteral("The certificate could not be kept: %1 cannot be written."))
                               .arg(KnownServers::path()));
        return false;
    }
    return true;
}

void AddServer::store()
{
    // Tested in this order; the dialog stays open and says which one is missing.
    const QList<QPair<QLineEdit *, QString>> required {
        {m_server, Translate(QStringLiteral("Enter the server address."))},
        {m_password, Translate(QStringLiteral("Enter the password."))},
        {m_username, Translate(QStringLiteral("Enter the user name."))}};
    // Only the first empty field is named and gets focus; the list order decides which one, e.g.
    // with all three empty the address.
    for (const auto &[field, text] : required) {
        if (field->text().isEmpty()) {
            showNotice(text, field);
            return;
        }
    }
    const QString key = serverKey(record());
    // The same record twice cannot be listed: point at the one there is instead of dropping it.
    if (key != m_editedKey && m_model->contains(key)) {
        m_model->setSelectedKey(key);
        showNotice(Translate(QStringLiteral("This server is already in the list: it is selected now.")));
        return;
    }
    // The old node goes first, so a record that keeps its key can be added again without being
    // found already present.
    if (m_sEdit)
        m_model->removeNode(m_editedKey);
    m_model->addNode(kRootKey, key, Translate(QStringLiteral("New server")), QStringLiteral("server"));
    // The root is expanded so the added node shows in the tree.
    m_model->setExpanded(kRootKey, true);
    accept();
}

} // namespace ksbcc
