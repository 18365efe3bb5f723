#pragma once

// What one editing session shares between the canvas, the shell and the
// inspector and is no part of the document: the selection, the connect-mode
// switch and the effective app theme. Each is observed; observers hear only
// of a real change. The session outlives the views that read it.

#include "document/Document.h"
#include "session/Observers.h"
#include "session/SelectionModel.h"

namespace quillory {

class EditorSession {
public:
    SelectionModel& selection() { return selection_; }
    const SelectionModel& selection() const { return selection_; }

    // Connect mode: two clicks on the canvas make a connector.
    bool connectMode() const { return connectMode_; }
    // True when it changed.
    bool setConnectMode(bool on);
    Observers::Id observeConnectMode(std::function<void()> observer) {
        return connectObservers_.add(std::move(observer));
    }
    void unobserveConnectMode(Observers::Id id) { connectObservers_.remove(id); }

    // The app theme in effect: the person's preference resolved against the
    // system's. A document with theme "app" follows it.
    ResolvedTheme appTheme() const { return appTheme_; }
    // True when it changed.
    bool setAppTheme(ResolvedTheme theme);
    Observers::Id observeAppTheme(std::function<void()> observer) { return themeObservers_.add(std::move(observer)); }
    void unobserveAppTheme(Observers::Id id) { themeObservers_.remove(id); }

private:
    SelectionModel selection_;
    bool connectMode_ = false;
    Observers connectObservers_;
    ResolvedTheme appTheme_ = ResolvedTheme::Light;
    Observers themeObservers_;
};

}  // namespace quillory
