#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ksbcc {

class AppState;
struct OutputChoice;

// Two-button question (on/off, arm/disarm). The answer goes to sOutput:
// "1" for the left button, "0" for the right one, "" when closed any other way.
class output : public QDialog
{
    Q_OBJECT
public:
    output(AppState &state, const OutputChoice &choice, QWidget *parent = nullptr);

    // Shows the dialog modally and returns sOutput.
    static QString ask(AppState &state, const OutputChoice &choice, QWidget *parent);

private:
    AppState &m_state;
    QLabel *m_msg = nullptr;
    QLabel *m_server = nullptr;
    QPushButton *m_bon = nullptr;
    QPushButton *m_off = nullptr;
};

} // namespace ksbcc
