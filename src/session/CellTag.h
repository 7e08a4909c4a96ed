#pragma once

#include <QString>

namespace ksbcc {

// What a grid cell holds: the camera's node key and the picture-quality token,
// stored as key + TAB + token.
struct CellTag
{
    QString nodeKey;
    QString quality;

    bool isEmpty() const { return nodeKey.isEmpty(); }
    QString toText() const;
    bool operator==(const CellTag &) const = default;
};

// Splits a stored tag at its first TAB. A bare key (no TAB) keeps an empty token;
// the callers decide what an empty token means.
CellTag parseCellTag(const QString &text);

} // namespace ksbcc
