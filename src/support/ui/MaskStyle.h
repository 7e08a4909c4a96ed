#pragma once

#include <QChar>

class QLineEdit;

namespace ksbcc {

// Password boxes show a fixed character per typed character ("*" at the start prompt, "+" when a
// password is set), whatever the desktop style would use.
void setMaskCharacter(QLineEdit *edit, QChar mask);

} // namespace ksbcc
