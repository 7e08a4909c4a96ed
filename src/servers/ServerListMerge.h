#pragma once

#include <QStringList>

namespace ksbcc {

// Another instance sharing the configuration folder may have rewritten servers.ini since this
// one read it. The merge re-applies this instance's own changes (the difference between what it
// read and what its tree holds now) to what is on disk now.
struct ServerListMerge {
    QStringList fields;
    // Addresses whose record both sides changed; the other instance's version was kept.
    QStringList conflicts;
};

// base: the lines as this instance last read them; ours: its tree now; theirs: the file now.
// A record is one line (address, user and password); an edit is the removal of a line and the
// addition of one with the same address. Order follows theirs, an edited line keeps its place,
// new lines go to the end.
ServerListMerge mergeServerFields(const QStringList &base, const QStringList &ours, const QStringList &theirs);

} // namespace ksbcc
