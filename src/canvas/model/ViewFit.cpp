#include "canvas/model/ViewFit.h"

#include <algorithm>
#include <array>

namespace quillory {
namespace {

struct Candidate {
    Size area;
    double zoom;
};

}  // namespace

ViewFit fitContent(const ViewFitRequest& request) {
    const double width = std::max(request.content.width, 1.0);
    const double height = std::max(request.content.height, 1.0);
    const Size viewport{std::max(request.viewport.width, 1.0), std::max(request.viewport.height, 1.0)};
    const Point centre{request.content.x + request.content.width / 2, request.content.y + request.content.height / 2};
    const auto zoomFor = [&](Size area) {
        const double zoom =
            std::min(area.width / (width * (1 + request.padding)), area.height / (height * (1 + request.padding)));
        return std::clamp(zoom, request.minZoom, request.maxZoom);
    };
    const double cornerWidth = std::clamp(request.coveredCorner.width, 0.0, viewport.width);
    const double cornerHeight = std::clamp(request.coveredCorner.height, 0.0, viewport.height);

    // The whole viewport, when the fitted content stays out of the corner.
    const double wholeZoom = zoomFor(viewport);
    const double right = viewport.width / 2 + request.content.width / 2 * wholeZoom;
    const double bottom = viewport.height / 2 + request.content.height / 2 * wholeZoom;
    const bool clear = cornerWidth <= 0 || cornerHeight <= 0 || right <= viewport.width - cornerWidth ||
                       bottom <= viewport.height - cornerHeight;
    if (clear) return {wholeZoom, centre};

    // The band left of the corner and the band above it, both anchored at
    // the viewport's top left; the larger zoom wins, ties to the left band.
    std::array<Candidate, 2> bands{
        {{{viewport.width - cornerWidth, viewport.height}, 0}, {{viewport.width, viewport.height - cornerHeight}, 0}}};
    const Candidate* best = nullptr;
    for (Candidate& band : bands) {
        if (band.area.width <= 0 || band.area.height <= 0) continue;
        band.zoom = zoomFor(band.area);
        if (best == nullptr || band.zoom > best->zoom) best = &band;
    }
    if (best == nullptr) return {wholeZoom, centre};
    // The content's centre lies at the band's centre; the view's centre is
    // that far from it.
    const double dx = best->area.width / 2 - viewport.width / 2;
    const double dy = best->area.height / 2 - viewport.height / 2;
    return {best->zoom, {centre.x - dx / best->zoom, centre.y - dy / best->zoom}};
}

}  // namespace quillory
