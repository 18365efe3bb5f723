/*
 * Carries a launch between processes as one line of JSON and picks the file it asks to open.
 * Encoding and decoding share the same two keys, and decoding rejects the whole record if either
 * is missing or has the wrong type. The path search works on the decoded arguments and the
 * sender's folder, so a relative name means what it meant where it was typed.
 */
#include "lib/ForwardedLaunch.h"

#include <QDir>
#include <QFileInfo>

#include "document/Document.h"

namespace quillory {

QByteArray encodeForwardedLaunch(const ForwardedLaunch& launch) {
    Json arguments = Json::array();
    for (const QString& argument : launch.arguments) arguments.push_back(argument.toStdString());
    Json record = Json::object();
    record["arguments"] = std::move(arguments);
    record["workingDirectory"] = launch.workingDirectory.toStdString();
    // Compact output escapes line feeds inside strings, so the one appended below is the only one
    // and can mark the end. Invalid UTF-8 is replaced, where the default handler would throw.
    QByteArray line = QByteArray::fromStdString(record.dump(-1, ' ', false, Json::error_handler_t::replace));
    line.append('\n');
    return line;
}

std::optional<ForwardedLaunch> decodeForwardedLaunch(const QByteArray& line) {
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // turns into nothing.
    const Json record = Json::parse(line.toStdString(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    const auto arguments = record.find("arguments");
    const auto workingDirectory = record.find("workingDirectory");
    if (arguments == record.end() || !arguments->is_array()) return std::nullopt;
    if (workingDirectory == record.end() || !workingDirectory->is_string()) return std::nullopt;
    ForwardedLaunch launch;
    for (const Json& argument : *arguments) {
        if (!argument.is_string()) return std::nullopt;
        launch.arguments.append(QString::fromStdString(argument.get<std::string>()));
    }
    launch.workingDirectory = QString::fromStdString(workingDirectory->get<std::string>());
    return launch;
}

std::optional<QString> launchPathToOpen(const QStringList& arguments, const QString& baseDirectory) {
    // With arguments {"app", "--x", "a.json"} and base "/home/u", index 0 is skipped,
    // "/home/u/--x" is passed over unless such a file exists, and "/home/u/a.json" is returned if
    // it is a file.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument.isEmpty()) continue;
        const QString resolved = QDir::isAbsolutePath(argument) ? argument : QDir(baseDirectory).filePath(argument);
        // QFileInfo follows links, so a link to a file counts and a link to a folder does not.
        if (QFileInfo(resolved).isFile()) return resolved;
    }
    return std::nullopt;
}

}  // namespace quillory
