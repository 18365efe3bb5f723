#pragma once

// When the canvas fits the whole diagram into view by itself: once, when it
// is first shown. The editor usually opens its file a moment after the
// window appears, so a canvas shown empty waits for the first document
// that is opened into it; one that the person starts drawing in keeps its
// view. An agent that creates a document opens it empty and then fills it:
// that counts as opening it.

#include <string>

namespace quillory {

class FirstFit {
public:
    // The canvas is shown with `documentId`. True the first time only: the
    // view then settles once the window has its size.
    bool shown(const std::string& documentId) {
        if (armed_ || done_) return false;
        armed_ = true;
        documentId_ = documentId;
        return true;
    }

    // After the scene changed (`atShow`: once the shown window has its
    // size), showing `documentId`, with or without anything to fit. True
    // when the view fits now; it is true once at most.
    bool settle(bool atShow, const std::string& documentId, bool hasContent, bool changeByAgent) {
        if (done_ || !armed_) return false;
        if (!hasContent) {
            // Still nothing to fit: wait for what comes into this document.
            documentId_ = documentId;
            return false;
        }
        done_ = true;
        const bool drawnByHand = !atShow && documentId == documentId_ && !changeByAgent;
        return !drawnByHand;
    }

private:
    bool armed_ = false;
    bool done_ = false;
    std::string documentId_;
};

}  // namespace quillory
