#pragma once

#include "video/QualityToken.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace ksbcc {

// Picture quality of one grid cell: a preset, custom width/height/quality, or the server's
// automatic format. The opener sets the caption and preselects the cell's token.
class Quality : public QDialog
{
    Q_OBJECT
public:
    // `current` fills the fields (the cell's format); the list starts on automatic. Values no
    // server serves (an automatic token, a stray text) give the default format's values.
    explicit Quality(const QString &current, QWidget *parent = nullptr);

    // Shows the cell's current token: automatic selects the automatic entry, anything else
    // "Custom" with the token's values.
    void preselect(const QString &token);

    int entry() const;
    void chooseEntry(int index);

    // The token built when OK or the automatic button closed the dialog.
    QString token() const { return m_token; }

private:
    // Fields filled by the dialog itself (a preset, the cell's token) leave the entry alone.
    void showValues(const QualityValues &values);
    void setEntry(int index);
    void fieldChanged();
    void accept() override;
    void chooseAuto();

    QComboBox *m_options;
    QLineEdit *m_width;
    QLineEdit *m_height;
    QSlider *m_quality;
    QLabel *m_problem;
    QString m_token;
    bool m_filling = false;
};

} // namespace ksbcc
