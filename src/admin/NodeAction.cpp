/*
 * Maps a tree node's key to the action that opening it triggers, and answers related questions
 * about keys and actions. actionForKey tries three-letter kinds first, then longer setting
 * prefixes, then exact layout names; a key that matches none of them gets None. serverNodeLevel
 * and gridKindForAction then classify the action. The small predicates check key prefixes
 * directly, without going through actionForKey. Every comparison is case-sensitive.
 */
#include "admin/NodeAction.h"

#include <array>
#include <utility>

namespace ksbcc {

NodeAction actionForKey(const QString &key)
{
    // These are compared only against the key's first three characters, so a shorter key never
    // matches, and "ALE" and "ALT" cannot be confused.
    static const std::array<std::pair<const char *, NodeAction>, 8> shortPrefixes{{
        {"MAP", NodeAction::Map},
        {"SRV", NodeAction::ServerGrid},
        {"CAM", NodeAction::Camera},
        {"ADP", NodeAction::AdminPassword},
        {"MSG", NodeAction::Message},
        {"ALT", NodeAction::Alert},
        {"ALE", NodeAction::AlertEngine},
        {"OUT", NodeAction::Output},
    }};
    // Keys such as "SET_REBOOT" begin with three letters that are not in the short table, so they
    // fall through to these prefixes. Any key that merely starts with one of them, like
    // "SET_CLOCK2", also matches.
    static const std::array<std::pair<const char *, NodeAction>, 5> longPrefixes{{
        {"SET_REBOOT", NodeAction::Reboot},
        {"SET_CLOCK", NodeAction::Clock},
        {"SET_POWEROFF", NodeAction::PowerOff},
        {"SET_EXIT", NodeAction::ExitApp},
        {"SOFT_STL", NodeAction::StartLog},
    }};
    // Layout names must match the whole key: "multi_2x2" gives Grid2x2, but "multi_2x2a" gives
    // None.
    static const std::array<std::pair<const char *, NodeAction>, 6> layouts{{
        {"multi_81big", NodeAction::Grid8_1},
        {"multi_2x2", NodeAction::Grid2x2},
        {"multi_3x3", NodeAction::Grid3x3},
        {"multi_4x4", NodeAction::Grid4x4},
        {"multi_5x5", NodeAction::Grid5x5},
        {"multi_6x6", NodeAction::Grid6x6},
    }};

    // Case-sensitive on purpose: keys are built by the program, never typed.
    const QStringView first3 = QStringView(key).left(3);
    for (const auto &[prefix, action] : shortPrefixes) {
        if (first3 == QLatin1String(prefix))
            return action;
    }
    for (const auto &[prefix, action] : longPrefixes) {
        if (key.startsWith(QLatin1String(prefix)))
            return action;
    }
    for (const auto &[whole, action] : layouts) {
        if (key == QLatin1String(whole))
            return action;
    }
    return NodeAction::None;
}

// Server grids give 0, maps and messages give 1, and the other server actions give 2. None and
// every grid layout give -1.
int serverNodeLevel(NodeAction action)
{
    switch (action) {
    case NodeAction::ServerGrid:
        return 0;
    case NodeAction::Map:
    case NodeAction::Message:
        return 1;
    case NodeAction::Camera:
    case NodeAction::AdminPassword:
    case NodeAction::Alert:
    case NodeAction::AlertEngine:
    case NodeAction::Output:
    case NodeAction::Reboot:
    case NodeAction::Clock:
    case NodeAction::PowerOff:
    case NodeAction::ExitApp:
    case NodeAction::StartLog:
        return 2;
    case NodeAction::None:
    case NodeAction::Grid8_1:
    case NodeAction::Grid2x2:
    case NodeAction::Grid3x3:
    case NodeAction::Grid4x4:
    case NodeAction::Grid5x5:
    case NodeAction::Grid6x6:
        return -1;
    }
    // Reached only for a value that is none of the listed enumerators.
    return -1;
}

// Only the six layout actions map to a grid kind; every other action yields nullopt.
std::optional<GridKind> gridKindForAction(NodeAction action)
{
    switch (action) {
    case NodeAction::Grid8_1:
        return GridKind::Grid8_1big;
    case NodeAction::Grid2x2:
        return GridKind::Grid2x2;
    case NodeAction::Grid3x3:
        return GridKind::Grid3x3;
    case NodeAction::Grid4x4:
        return GridKind::Grid4x4;
    case NodeAction::Grid5x5:
        return GridKind::Grid5x5;
    case NodeAction::Grid6x6:
        return GridKind::Grid6x6;
    default:
        return std::nullopt;
    }
}

// This uses the same case-sensitive "SRV" prefix as actionForKey's table, so the two agree on
// server keys.
bool isServerNodeKey(const QString &key)
{
    return key.startsWith(QLatin1String("SRV"));
}

bool isCameraNodeKey(const QString &key)
{
    return key.startsWith(QLatin1String("CAM"));
}

// Any key beginning with "multi" opens on a drop, including names such as "multi_7x7" for which
// actionForKey returns None.
bool dropOpensNode(const QString &key)
{
    return key.startsWith(QLatin1String("CAM")) || key.startsWith(QLatin1String("SRV"))
        || key.startsWith(QLatin1String("multi"));
}

} // namespace ksbcc
