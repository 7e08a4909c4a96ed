#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace ksbcc {

// The start picture with the version text; closes itself after three seconds.
class Splash : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;

    explicit Splash(QWidget *parent = nullptr);

    QLabel *logo() const { return m_logo; }
    QLabel *versionLabel() const { return m_version; }
    QTimer *outTimer() const { return m_out; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_logo;
    QLabel *m_version;
    QTimer *m_out;
};

} // namespace ksbcc
