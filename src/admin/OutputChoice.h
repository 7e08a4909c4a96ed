#pragma once

#include <QString>

namespace ksbcc {

// The texts of the two-button "output" dialog, already translated.
struct OutputChoice {
    QString caption;
    QString onText;
    QString offText;
    QString label;
};

} // namespace ksbcc
