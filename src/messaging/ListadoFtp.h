#pragma once
// What a server's listing says of its entries: the LIST (Unix and DOS forms) and MLSD
// lines read into entries, and whether a listed name can be a local file name. Any
// server can send any line: every field is bounded (a field too long or not what it
// should be leaves the entry's date or size unknown, never a wrong value).
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// One entry of a remote directory listing.
struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
    // Bytes (64 bits); -1 when the listing gave no readable size.
    int64_t FileSize = 0;
    QString Filename;
};

// Whether a name read from a server's listing can be used as a local file name: not
// empty, not "." or "..", no "/" or "\", no control character, no drive ("C:").
bool NombreArchivoSimple(const QString& nombre);

// One line of a LIST answer, in the Unix ("-rw-r--r-- 1 u g 5 Mar 15 10:30 a.txt") or
// the DOS ("03-15-24  10:30AM  <DIR>  a") form; nullopt for a line of neither form
// ("total 8") and for the "." and ".." entries. A Unix date without a year takes the
// year that puts it no later than a day after `ahora`. Times are taken as UTC. A date
// field too long to be one leaves the date unknown (invalid), a size field too long to
// be one leaves the size unknown (-1).
std::optional<cDirItem> EntradaDeListado(const QString& linea, const QDateTime& ahora);

// One line of an MLSD answer (facts, a blank, the name); nullopt for the folder's own
// entries ("cdir", "pdir", "." and "..") and for a line without facts. Fields are
// bounded as in EntradaDeListado.
std::optional<cDirItem> EntradaDeMlsd(const QString& linea);

