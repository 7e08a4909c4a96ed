#pragma once

#include <QString>
#include <QStringList>

namespace ksbcc {

// The course of a tour: the window sets one grid window shows in turn, each for the same
// number of seconds, round and round. A set that cannot be opened any more leaves the tour.
class TourPlan
{
public:
    static constexpr int defaultSeconds = 15;
    static constexpr int minimumSeconds = 3;
    static constexpr int maximumSeconds = 3600;

    // Names that could not be set names (see isUsableWindowSetName) are left out.
    TourPlan(const QStringList &names, int seconds);

    const QStringList &names() const { return m_names; }
    int seconds() const { return m_seconds; }
    bool isEmpty() const { return m_names.isEmpty(); }
    // Position of the set shown (0 based); -1 before the first. current() is "" before the
    // first set and after dropCurrent().
    int position() const { return m_position; }
    QString current() const;

    // Moves to the next set (the first at the start, the first again after the last) and
    // returns it; "" when the tour is empty.
    QString advance();
    // The set shown could not be opened: it leaves the tour; the next advance() goes on with
    // the set that followed it.
    void dropCurrent();

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

private:
    QStringList m_names;
    int m_seconds;
    int m_position = -1;
    bool m_paused = false;
    bool m_dropped = false; // the set shown has left; nothing is current until advance()
};

int clampTourSeconds(int seconds);

// What the operator last chose for a tour, kept between runs.
struct TourChoices
{
    QStringList sets;
    int seconds = TourPlan::defaultSeconds;
};
// Missing or damaged settings give no sets and the default time.
TourChoices readTourChoices();
bool storeTourChoices(const TourChoices &choices);

// The tour window's caption: "Lobby (tour 2 of 3)", "Lobby (tour 2 of 3, paused)".
QString tourCaption(const TourPlan &plan);

} // namespace ksbcc
