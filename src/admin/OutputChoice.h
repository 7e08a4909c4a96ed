#pragma once

#include <QString>

namespace ksbcc {

// The texts of the two-button "output" dialog, already translated.
struct OutputChoice {
    QString caption;
    QString onText;
    QString offText;
    QString label;
    QString server; // names the server the answer goes to; "" shows no such line
};

} // namespace ksbcc
