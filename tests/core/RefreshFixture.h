// A tree, camera list, state and HTTP client with a refresh engine over a simulated fleet, made
// afresh for every test function (setUpRefresh from init, tearDownRefresh from cleanup).
#pragma once

#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "fleet/ServerRefresh.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"

#include <QObject>
#include <QTemporaryDir>

class RefreshFixture : public QObject
{
protected:
    // ServerRefresh takes the tree, camera list, state and client by reference, so those are
    // created first. servers.ini lives in the temporary folder, and KSBCC_LOOKUP_URL points at the
    // simulated fleet's lookup address.
    void setUpRefresh()
    {
        m_dir = new QTemporaryDir;
        m_fleet = new fleetsim::Fleet;
        m_tree = new ksbcc::ServerTreeModel;
        m_cameras = new ksbcc::CameraListModel;
        m_state = new ksbcc::AppState;
        m_client = new ksbcc::HttpClient;
        m_refresh = new ksbcc::ServerRefresh(*m_tree, *m_cameras, *m_state, *m_client);
        m_refresh->setServersIniPath(m_dir->filePath(QStringLiteral("servers.ini")));
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
    }

    void tearDownRefresh()
    {
        // Deletes in reverse order of creation, so the refresh engine goes before the objects it
        // refers to, and the fleet and folder go last.
        delete m_refresh;
        delete m_client;
        delete m_state;
        delete m_cameras;
        delete m_tree;
        delete m_fleet;
        delete m_dir;
    }

    static ksbcc::ServerRecord recordOf(const fleetsim::SimServer *s)
    {
        // Built from the simulated server's address and its current user and password.
        return {s->address(), s->state().user, s->state().password};
    }
    static QString keyOf(const fleetsim::SimServer *s) { return ksbcc::serverKey(recordOf(s)); }

    // The tree as the server list leaves it, before any refresh.
    void listRecords(const QList<ksbcc::ServerRecord> &records)
    {
        // Each record is coded into the form the server list stores, and the tree is then built
        // from those fields.
        QStringList fields;
        for (const ksbcc::ServerRecord &r : records)
            fields << ksbcc::codedRecord(r);
        ksbcc::buildServerTree(*m_tree, fields);
    }
    void listServers(const QList<fleetsim::SimServer *> &servers)
    {
        QList<ksbcc::ServerRecord> records;
        for (const fleetsim::SimServer *s : servers)
            records.append(recordOf(s));
        listRecords(records);
    }

    QTemporaryDir *m_dir = nullptr;
    fleetsim::Fleet *m_fleet = nullptr;
    ksbcc::ServerTreeModel *m_tree = nullptr;
    ksbcc::CameraListModel *m_cameras = nullptr;
    ksbcc::AppState *m_state = nullptr;
    ksbcc::HttpClient *m_client = nullptr;
    ksbcc::ServerRefresh *m_refresh = nullptr;
};
