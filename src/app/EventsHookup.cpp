/*
 * Sets up the event journal, its list model, the events dock and the status bar panels, and routes
 * every event source into the journal. The journal opens at the configured location or warns and
 * keeps a local one. The model reads the journal's reader and follows its stored and acknowledged
 * signals. Live server changes, picture loss from the video desk and sent remote commands all pass
 * through one EventIntake, which stores them and hands raised alarms to the notifier. A shared
 * journal adds an offline panel, and the journal is flushed when the main window closes.
 */
#include "app/EventsHookup.h"

#include "admin/ui/RemoteCommands.h"
#include "app/Master.h"
#include "events/EventIntake.h"
#include "events/EventJournal.h"
#include "events/EventListModel.h"
#include "events/JournalLocation.h"
#include "events/LiveFeed.h"
#include "events/PictureEvent.h"
#include "events/ui/AlarmNotifier.h"
#include "events/ui/EventsPanel.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/ui/KeyedToolbar.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "video/ui/VideoDesk.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>

namespace ksbcc {

namespace {

// "3 alarms", red, while alarms wait for acknowledgement; empty otherwise.
void showOpenAlarms(QLabel *panel, int count)
{
    // The panel is hidden at zero; a count of 1 reads "1 alarm" and 3 reads "3 alarms".
    panel->setVisible(count > 0);
    panel->setText(count == 1 ? Translate(QStringLiteral("1 alarm"))
                              : Translate(QStringLiteral("%1 alarms")).arg(count));
}

Event commandEvent(const SentCommand &sent)
{
    Event e;
    // Stamped in UTC, as the picture-loss events below are.
    e.time = QDateTime::currentDateTimeUtc();
    e.server = sent.server;
    e.address = sent.address;
    e.kind = EventKind::Command;
    e.subject = sent.command;
    // The delivered flag becomes one of two fixed values in the event's "to" field; the reason for
    // the outcome goes in detail.
    e.to = sent.delivered ? value::delivered() : value::notDelivered();
    e.detail = sent.reason;
    e.operatorName = localOperator();
    return e;
}

// A shared journal: the status bar says when it cannot be reached; every health round tries
// again and competes for recording; what the others change is read again.
void installSharedJournalStatus(Master &master, EventJournal &journal, EventListModel &model, ServerHealth *health)
{
    auto *offline = new QLabel(Translate(QStringLiteral("Journal offline")), master.statusBar());
    offline->setObjectName(QStringLiteral("journalPanel"));
    offline->setTextFormat(Qt::PlainText);
    offline->setStyleSheet(QStringLiteral("QLabel { color: white; background: #806000; padding: 0 6px; }"));
    master.statusBar()->addPermanentWidget(offline);
    // The tool tip is rebuilt on each change, so it carries the latest reason; being online hides
    // the panel.
    const auto show = [offline](bool online, const QString &why) {
        offline->setVisible(!online);
        offline->setToolTip(Translate(QStringLiteral("The shared event journal cannot be reached; events are kept here and sent when it is back:"))
                            + u' ' + why);
    };
    // The current state is shown before any signal arrives, with no reason yet.
    show(journal.online(), QString());
    QObject::connect(&journal, &EventJournal::sharedStateChanged, offline,
                     [show](bool online, bool, const QString &why) { show(online, why); });
    // Changes made by another workstation reload the whole list.
    QObject::connect(&journal, &EventJournal::changedElsewhere, &model, &EventListModel::reload);
    if (health)
        QObject::connect(health, &ServerHealth::roundDue, &journal, &EventJournal::tick);
}

} // namespace

EventsPanel *installEvents(Master &master, ServerRefresh *refresh, ServerHealth *health, VideoDesk *video,
                           RemoteCommands *commands)
{
    auto *journal = new EventJournal(EventJournal::defaultPath(), &master);
    // This workstation's file, or the database a control room shares.
    JournalLocation where;
    QString wrongJournal;
    // When parsing fails, the rejected text is shown in a warning, and setShared still receives
    // where as the parser left it.
    if (!parseJournalLocation(journalText(master.state().journal), &where, &wrongJournal))
        master.state().showWarning(Translate(QStringLiteral("The event journal asked for cannot be used; this workstation keeps its own:"))
                                   + u' ' + wrongJournal);
    journal->setShared(where);
    journal->open(EventJournal::retentionDaysFromSettings());
    // A warning raised while opening is shown here once; later ones arrive through warningRaised.
    if (!journal->warning().isEmpty())
        master.state().showWarning(journal->warning());
    QObject::connect(journal, &EventJournal::warningRaised, &master,
                     [&master](const QString &warning) { master.state().showWarning(warning); });

    auto *model = new EventListModel(&master);
    model->setStore(&journal->reader());
    QObject::connect(journal, &EventJournal::stored, model, &EventListModel::addStored);
    QObject::connect(journal, &EventJournal::acknowledged, model, &EventListModel::markAcknowledged);
    // Fallen back to memory: the panel reads what is kept there from now on.
    QObject::connect(journal, &EventJournal::warningRaised, model, [model, journal] { model->setStore(&journal->reader()); });

    auto *panel = new EventsPanel(master, *journal, *model);
    auto *dock = new QDockWidget(Translate(QStringLiteral("Events")), &master);
    dock->setObjectName(QStringLiteral("eventsDock"));
    dock->setWidget(panel);
    master.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // Where the operator left it (side, size, shown or not), from the last run.
    const QByteArray place = QByteArray::fromBase64(readSetting(QStringLiteral("EventsDock")).toLatin1());
    if (!place.isEmpty())
        master.restoreState(place);
    QObject::connect(&master, &Master::closed, dock, [&master] {
        // Nothing is saved in viewer mode, so a viewer file's hidden dock never overwrites the
        // stored layout.
        if (!master.state().viewerMode())
            writeSetting(QStringLiteral("EventsDock"), QString::fromLatin1(master.saveState().toBase64()));
    });
    // A viewer file shows its cameras alone.
    if (master.state().viewerMode())
        dock->hide();
    // The tool bar's "Events" button shows and hides the panel, as "Servers" does the tree.
    if (KeyedToolbar *bar = master.mainToolbar()) {
        // The button starts checked when the dock starts visible.
        QAction *toggle = bar->addButton(QStringLiteral("events"), Translate(QStringLiteral("Events"), kToolbarHint),
                                         KeyedToolbar::Style::Check, QStringLiteral("alert"), !dock->isHidden());
        QObject::connect(toggle, &QAction::triggered, dock, &QDockWidget::setVisible);
        // The check follows the dock's real visibility, so closing the dock with its own button
        // unchecks the tool bar button too.
        QObject::connect(dock, &QDockWidget::visibilityChanged, toggle, [toggle, dock] { toggle->setChecked(!dock->isHidden()); });
    }

    auto *alarms = new QLabel(master.statusBar());
    alarms->setObjectName(QStringLiteral("alarmsPanel"));
    alarms->setTextFormat(Qt::PlainText);
    alarms->setStyleSheet(QStringLiteral("QLabel { color: white; background: #b01010; padding: 0 6px; font-weight: bold; }"));
    alarms->setToolTip(Translate(QStringLiteral("Alarms not acknowledged yet (events panel)")));
    master.statusBar()->addPermanentWidget(alarms);
    QObject::connect(model, &EventListModel::openAlarmsChanged, alarms,
                     [alarms](int count) { showOpenAlarms(alarms, count); });
    // The count starts from the model's open alarms, before the first change signal.
    showOpenAlarms(alarms, int(model->openAlarms().size()));

    if (journal->isShared())
        installSharedJournalStatus(master, *journal, *model, health);

    auto *notifier = new AlarmNotifier(&master, QString(), &master);
    auto *intake = new EventIntake(*journal, &master);
    QObject::connect(intake, &EventIntake::alarmsRaised, notifier, &AlarmNotifier::notify);
    const auto take = [intake](const QList<Event> &events) { intake->take(events); };
    // The live feed needs both the health poll and the refresh; if either is missing, no live
    // server events are recorded.
    if (refresh && health) {
        auto *feed = new LiveFeed(master.serverModel(), master.cameraModel(), *health, *refresh, &master);
        QObject::connect(feed, &LiveFeed::eventsHappened, journal, take);
        // Each baseline the live state sees is passed to the journal's compareStates.
        QObject::connect(&feed->state(), &LiveState::baselineSeen, journal, &EventJournal::compareStates);
    }
    if (video) {
        ServerTreeModel *tree = &master.serverModel();
        QObject::connect(video, &VideoDesk::pictureLossChanged, journal,
                         [tree, take](const QString &cameraKey, const QString &serverKey, bool lost) {
                             // Each change becomes one event, stamped with the current UTC time.
                             take({pictureEvent(*tree, cameraKey, serverKey, lost, QDateTime::currentDateTimeUtc())});
                         });
    }
    if (commands) {
        QObject::connect(commands, &RemoteCommands::commandSent, journal,
                         [take](const SentCommand &sent) { take({commandEvent(sent)}); });
    }
    // Flushed at close so that events still pending are written.
    QObject::connect(&master, &Master::closed, journal, [journal] { journal->flush(); });
    return panel;
}

} // namespace ksbcc
