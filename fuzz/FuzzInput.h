#pragma once

#include "support/Codepage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace ksbcc::fuzz {

// The fuzzer's bytes as the single-byte text the program reads from files and servers.
inline QString textOf(const uint8_t *data, size_t size)
{
    return fromSingleByte(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// An invariant that must hold for every input; a violation is a finding.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace ksbcc::fuzz
