#pragma once

#include "support/PasswordDigest.h"

class QLabel;
class QWidget;

namespace ksbcc {

// The line under the password fields that says why an entry was not taken; hidden until then.
QLabel *makePasswordMessage(QWidget *parent);
void showPasswordMessage(QLabel *message, const QString &text);
// "Wrong password", or that the stored one cannot be read.
void showPasswordMessage(QLabel *message, PasswordCheck failure);

} // namespace ksbcc
