/*
 * Builds the fixed list of size and quality presets on first use and returns that same list on
 * every call.
 */
#include "video/QualityPresets.h"

namespace ksbcc {

const QList<QualityPreset> &qualityPresets()
{
    // A function-local static set by a lambda: C++ runs the lambda once, even with several threads
    // calling.
    static const QList<QualityPreset> presets = [] {
        struct Size
        {
            int width;
            int height;
        };
        const Size sizes[] = {{160, 120}, {176, 144}, {320, 200}, {320, 240}, {352, 288}, {640, 480}};
        const int qualities[] = {20, 40, 60, 80, 90}; // "0% compression" is 90, not 100
        QList<QualityPreset> list;
        // The list is ordered by size, five entries per size, so an entry's index is sizeIndex * 5
        // + j. The thirty entries end just before qualityCustomEntry.
        for (const Size &s : sizes) {
            for (int j = 0; j < 5; ++j) {
                // As j goes from 0 to 4, compression goes 80, 60, 40, 20, 0 while qualities[j]
                // goes 20 up to 90. So j = 4 is labelled "0% compression" with quality 90.
                const int compression = 80 - 20 * j;
                list.append({QStringLiteral("%1x%2 (%3% compression)").arg(s.width).arg(s.height).arg(compression),
                             s.width, s.height, qualities[j]});
            }
        }
        return list;
    }();
    return presets;
}

} // namespace ksbcc
