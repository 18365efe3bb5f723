#pragma once

// What a second launch hands to the running copy: its command line and its
// working directory, as one line of JSON on the single-instance channel.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillory {

struct ForwardedLaunch {
    QStringList arguments;  // the full command line, program name first
    QString workingDirectory;

    friend bool operator==(const ForwardedLaunch&, const ForwardedLaunch&) = default;
};

// One line: {"arguments":[...],"workingDirectory":"..."} and a line feed.
QByteArray encodeForwardedLaunch(const ForwardedLaunch& launch);

// Reads a line written by encodeForwardedLaunch (with or without its line
// feed); nothing when it is not of that form.
std::optional<ForwardedLaunch> decodeForwardedLaunch(const QByteArray& line);

// The file a launch asks to open: the first argument after the program name
// that names an existing regular file (links followed, folders skipped).
// Relative arguments are resolved against `baseDirectory`, the launching
// process's own working directory, and given back resolved; absolute ones
// are given back unchanged.
std::optional<QString> launchPathToOpen(const QStringList& arguments, const QString& baseDirectory);

}  // namespace quillory
