#pragma once

// Pictures of a copied fragment for the clipboard, so that pasting into an
// office document, a chat or an image editor gives the diagram: a PNG and
// an SVG drawn by the same export as the toolbar's, on a canvas of its own
// that is never shown, so the person's canvas never flickers while the
// pictures are made. The images stay in memory.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include "document/Document.h"
#include "store/DocumentFiles.h"

namespace quillory {

class CanvasView;
class DocumentStore;
class EditorSession;
class ImageExporter;

// The largest side of the clipboard's PNG, in pixels: a copy of a whole
// large diagram is drawn smaller rather than as a huge image.
inline constexpr int kMaxPicturePixels = 4096;
// Pixels per canvas unit of the clipboard's PNG.
inline constexpr double kPictureScale = 2;

struct FragmentImages {
    QByteArray png;
    QByteArray svg;
};

class SelectionPicture : public QObject {
    Q_OBJECT

public:
    explicit SelectionPicture(QObject* parent = nullptr);
    ~SelectionPicture() override;

    // Both images of `fragment`, a theme "app" resolved against `appTheme`;
    // fails with the export's error.
    QFuture<FragmentImages> draw(Document fragment, ResolvedTheme appTheme);

private:
    // Keeps what the exporter writes, by path, until it is taken.
    class Images final : public DocumentFiles {
    public:
        std::string readDiagramFile(const std::string& path) override;
        void saveTextFile(const std::string& path, std::string_view content) override;
        FileInfo fileInfo(const std::string& path) override;
        QByteArray take(const std::string& path);

    private:
        std::mutex mutex_;
        std::map<std::string, std::string> written_;
    };

    Images images_;
    std::unique_ptr<DocumentStore> store_;
    std::unique_ptr<EditorSession> session_;
    std::unique_ptr<CanvasView> view_;
    std::unique_ptr<ImageExporter> exporter_;
    int serial_ = 0;
};

}  // namespace quillory
