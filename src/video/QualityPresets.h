#pragma once

#include <QList>
#include <QString>

namespace ksbcc {

struct QualityPreset
{
    QString text; // "160x120 (80% compression)"; shown untranslated
    int width;
    int height;
    int quality;
};

// The 30 presets: six sizes, each at 80, 60, 40, 20 and 0 % compression (quality 20 ... 90).
const QList<QualityPreset> &qualityPresets();

// Entries of the quality list after the presets.
constexpr int qualityCustomEntry = 30;
constexpr int qualityAutoEntry = 31;

} // namespace ksbcc
