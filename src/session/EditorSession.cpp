/*
 * Both setters ignore an unchanged value and store a new one before notifying, so observers
 * already read the new state.
 */
#include "session/EditorSession.h"

namespace quillory {

bool EditorSession::setConnectMode(bool on) {
    if (on == connectMode_) return false;
    connectMode_ = on;
    connectObservers_.notify();
    return true;
}

bool EditorSession::setAppTheme(ResolvedTheme theme) {
    if (theme == appTheme_) return false;
    appTheme_ = theme;
    themeObservers_.notify();
    return true;
}

}  // namespace quillory
