#pragma once

#include <QDialog>

namespace ksbcc {

// The about box whelp.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
};

} // namespace ksbcc
