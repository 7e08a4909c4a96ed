#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTimer;

namespace ksbcc {

// The clock dialog: the operator picks a date and time (or keeps following the
// system clock) and "Set clock" sends it to the server whose URL it holds.
class sClock : public QDialog
{
    Q_OBJECT
public:
    // Sends the command URL (ending in "settime=") with the picked moment appended.
    using Sender = std::function<void(const QString &commandUrl, const QDateTime &when)>;

    explicit sClock(Sender sender, QWidget *parent = nullptr);

    // The last clock command's URL wins. `server` names that server for the operator.
    void setCommandUrl(const QString &url, const QString &server = QString());
    QString commandUrl() const { return m_commandUrl; }

    QDateTime pickedDateTime() const;

private:
    void tick();
    void followSystemTime(bool on);
    void setClock();

    Sender m_sender;
    QString m_commandUrl;
    QLabel *m_server = nullptr;
    QLabel *m_msg = nullptr;
    QDateTimeEdit *m_xD = nullptr;
    QCheckBox *m_mClock = nullptr;
    QPushButton *m_setClock = nullptr;
    QTimer *m_timer1 = nullptr;
};

} // namespace ksbcc
