#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace ksbcc {

// The steps the main window runs once, one second after it shows: the server list, the servers'
// status, the last session, a viewer file from the command line. Each area adds its own step;
// steps run in order and a failing step does not stop the next one.
class StartSequence : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using AsyncStep = std::function<void(Done done)>;

    // Orders of the known steps.
    static constexpr int LoadServersOrder = 10;
    static constexpr int RefreshServersOrder = 20;
    static constexpr int LoadSessionOrder = 30;
    static constexpr int OpenViewerFileOrder = 40;

    explicit StartSequence(QObject *parent = nullptr);

    void addStep(int order, const QString &name, std::function<void()> step);
    // The next step waits until `done` is called (for a step that waits for the network).
    void addAsyncStep(int order, const QString &name, AsyncStep step);

    QStringList stepNames() const;
    bool hasStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }

    // Runs every step once; later calls do nothing.
    void run();

signals:
    void stepStarted(const QString &name);
    void finished();

private:
    struct Entry {
        int order;
        QString name;
        AsyncStep step;
    };
    void runFrom(size_t index);

    std::vector<Entry> m_steps;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace ksbcc
