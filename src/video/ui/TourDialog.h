#pragma once

#include <QDialog>

class QListWidget;
class QSpinBox;
class QPushButton;

namespace ksbcc {

// Chooses the window sets of a tour (in list order) and how many seconds each is shown.
class TourDialog : public QDialog
{
    Q_OBJECT
public:
    TourDialog(const QStringList &setNames, const QStringList &checked, int seconds, QWidget *parent = nullptr);

    QStringList chosenSets() const;
    int seconds() const;
    void setChecked(const QString &name, bool checked);

private:
    void updateOk();

    QListWidget *m_sets;
    QSpinBox *m_seconds;
    QPushButton *m_ok;
};

} // namespace ksbcc
