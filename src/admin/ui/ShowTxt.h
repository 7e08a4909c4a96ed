#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace ksbcc {

// A read-only text window (the server's start-up log); a new one per use.
class ShowTxt : public QWidget
{
    Q_OBJECT
public:
    explicit ShowTxt(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    QPlainTextEdit *m_txt = nullptr;
};

} // namespace ksbcc
