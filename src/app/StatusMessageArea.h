#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace ksbcc {

class AppState;

// The status bar's place for messages, beside the panels that timers rewrite: the newest warning
// with a button that dismisses it (an older one then shows), and the latest passing note.
class StatusMessageArea : public QWidget
{
    Q_OBJECT
public:
    StatusMessageArea(AppState &state, QWidget *parent = nullptr);

    QString warningText() const;
    QString noteText() const;
    QToolButton *dismissButton() const { return m_dismiss; }

private:
    void showWarnings();

    AppState &m_state;
    QLabel *m_icon;
    QLabel *m_warning;
    QToolButton *m_dismiss;
    QLabel *m_note;
};

} // namespace ksbcc
