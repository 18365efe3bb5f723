// quillory-agent: sends one agent command to the running Quillory editor and
// prints its response. It finds the editor the way agents do, through the
// discovery file ipc.json, and exits non-zero when the command fails.
//
//   quillory-agent '{"type":"getStatus"}'
//   echo '{"type":"saveDocument"}' | quillory-agent
//
// Exit status: 0 the command succeeded, 1 the editor answered with a
// failure, 2 no answer could be obtained (the reason is on standard error).

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "client/AgentClient.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "document/AppIdentity.h"
#include "document/JsonText.h"

namespace {

// These values are promised in the help text below, so the two must change together.
constexpr int kSucceeded = 0;
constexpr int kCommandFailed = 1;
constexpr int kNoAnswer = 2;

// Returns the exit status so that main can report and leave in one statement. The message goes to
// standard error, which keeps standard output for the response alone. Usage mistakes share status
// 2 with an editor that cannot be reached.
int fail(const std::string& message) {
    std::cerr << "quillory-agent: " << message << '\n';
    return kNoAnswer;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quillory;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillory-agent"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kAppVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends one agent command (JSON) to the running Quillory editor and prints the response.\n"
                       "Exit status: 0 success, 1 the command failed, 2 no response could be obtained."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("The command as JSON; read from standard input when absent or \"-\"."));
    const QCommandLineOption appIdOption(QStringLiteral("app-id"),
                                         QStringLiteral("Application identifier; one ending in \".dev\" selects the "
                                                        "development build."),
                                         QStringLiteral("id"), QString::fromUtf8(kAppIdentifier));
    const QCommandLineOption descriptorOption(QStringLiteral("descriptor"),
                                              QStringLiteral("Path of ipc.json (default: found as agents find it)."),
                                              QStringLiteral("path"));
    const QCommandLineOption idOption(QStringLiteral("id"), QStringLiteral("Request ID (default: a fresh one)."),
                                      QStringLiteral("id"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("Seconds to wait for the response (default 120)."),
                                           QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption prettyOption(QStringLiteral("pretty"), QStringLiteral("Print the response indented."));
    parser.addOptions({appIdOption, descriptorOption, idOption, timeoutOption, prettyOption});
    // Handles --help, --version and unknown options itself by printing and ending the process, so
    // the code below runs only with options that were understood.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return fail("expected at most one command argument");
    std::string commandText;
    // Standard input is read to its end before anything is sent. Empty input is not valid JSON and
    // so ends with status 2 below.
    if (positional.isEmpty() || positional.front() == QStringLiteral("-")) {
        commandText.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        commandText = positional.front().toStdString();
    }
    // The last argument turns off exceptions, so bad text yields a discarded value to test for.
    // Only the syntax is checked here; whether the JSON is a proper command is left to the editor.
    const Json command = Json::parse(commandText, nullptr, false);
    if (command.is_discarded()) return fail("the command is not valid JSON");

    bool timeoutValid = false;
    // Fractions are allowed. Text that is not a number clears timeoutValid, which is tested before
    // the value is used.
    const double timeoutSeconds = parser.value(timeoutOption).toDouble(&timeoutValid);
    if (!timeoutValid || timeoutSeconds <= 0 || timeoutSeconds > 86400) {
        return fail("--timeout must be a number of seconds above 0");
    }

    // --descriptor wins over --app-id, which is then ignored.
    const AgentClient client = parser.isSet(descriptorOption)
                                   ? AgentClient(parser.value(descriptorOption).toStdString())
                                   : AgentClient::forApp(parser.value(appIdOption).toStdString());
    const std::string id = parser.isSet(idOption) ? parser.value(idOption).toStdString() : makeRequestId();
    Json response;
    try {
        // The cast drops any part of a millisecond: 1.5 seconds becomes 1500 ms, and 0.0025
        // becomes 2 ms.
        response = client.send(command, id, std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000)));
    } catch (const AgentClientError& error) {
        return fail(error.what());
    }

    // Printed before the response is judged, so a caller can read the full answer from standard
    // output even when the command failed.
    std::cout << (parser.isSet(prettyOption) ? writePretty(response) : writeCompactSorted(response)) << '\n';
    std::cout.flush();
    // Gives empty text for a member that is missing or not a string, so an incomplete error object
    // still prints a line instead of throwing.
    const auto member = [&](const Json& object, const char* name) -> std::string {
        const auto it = object.find(name);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!response.is_object()) return fail("the response is not a response envelope");
    // Only the JSON value true counts as success; a missing "ok", the number 1 or the text "true"
    // leads to status 1.
    if (const auto ok = response.find("ok"); ok != response.end() && *ok == true) return kSucceeded;
    // The error details are optional: without an error object nothing goes to standard error, but
    // the status is still 1.
    if (const auto error = response.find("error"); error != response.end() && error->is_object()) {
        std::cerr << "quillory-agent: " << member(*error, "code") << ": " << member(*error, "message") << '\n';
    }
    return kCommandFailed;
}
