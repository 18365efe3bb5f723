// quillory-render: draws a diagram file as PNG or SVG with the editor's own
// export on Qt's offscreen platform, or makes its thumbnail.

#include <cstdio>
#include <exception>
#include <string>
#include <variant>

#include <QApplication>

#include "HeadlessRender.h"
#include "RenderArguments.h"
#include "ThumbnailLimits.h"
#include "document/AppIdentity.h"
#include "document/JsonReader.h"
#include "document/Validation.h"
#include "files/FileCommands.h"

namespace {

constexpr int kRenderFailedExit = 1;
constexpr int kUsageExit = 2;

// A file with a hundred thousand bad nodes has a message to match; the
// first few thousand characters say what is wrong.
constexpr std::size_t kMaxMessageBytes = 4000;

void fail(std::string message) {
    if (message.size() > kMaxMessageBytes) {
        std::size_t cut = kMaxMessageBytes;
        while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
        const std::size_t left = message.size() - cut;
        message.resize(cut);
        message += "\u2026 (" + std::to_string(left) + " more bytes)";
    }
    std::fprintf(stderr, "quillory-render: %s\n", message.c_str());
}

// The failure as the agents see it: the error's name, then its message.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const quillory::DiagramValidationError& validation) {
        return std::string(validation.name()) + ": " + validation.message();
    } catch (const quillory::JsonParseError& parse) {
        return "JsonParseError: " + std::string(parse.what());
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillory;
    // Thumbnail mode is armed before anything else happens, so the time
    // limit counts from the start and Qt's own start-up is held to the memory
    // limit too.
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "-s" || argument == "--thumbnail" || argument.rfind("--thumbnail=", 0) == 0 ||
            argument.rfind("-s", 0) == 0) {
            armThumbnailLimits();
            break;
        }
    }
    // Never a display: the picture is the same with or without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillory-render"));
    QApplication::setApplicationVersion(QString::fromUtf8(kAppVersion));

    const ParsedArguments parsed = parseRenderArguments(QApplication::arguments());
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        fail(*message);
        return kUsageExit;
    }
    if (const auto* info = std::get_if<RenderInfo>(&parsed)) {
        const std::string text =
            *info == RenderInfo::Help ? renderHelpText() : "quillory-render " + std::string(kAppVersion) + "\n";
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    const RenderJob& job = std::get<RenderJob>(parsed);

    try {
        if (job.thumbnailSize) {
            if (auto problem = thumbnailInputProblem(job.inputPath)) {
                fail(*problem);
                return kRenderFailedExit;
            }
        }
        if (job.thumbnailSize) limitThumbnailThreads();
        HeadlessRenderer renderer;
        const Document document = renderer.readDocument(job.inputPath);
        if (job.thumbnailSize) {
            if (auto problem =
                    thumbnailDocumentProblem(document.nodes.size(), document.edges.size(), document.groups.size())) {
                fail(*problem);
                return kRenderFailedExit;
            }
        }
        renderer.render(document, job);
        if (!claimImageWrite()) return kThumbnailTimeoutExit;
        files::saveTextFile(job.outputPath, renderer.image());
    } catch (...) {
        fail(describe(std::current_exception()));
        return kRenderFailedExit;
    }
    return 0;
}
