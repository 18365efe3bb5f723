/*
 * Works only through the WindowControl interface, so a thrown HostError skips the remaining steps.
 */
#include "host_seams/WindowControl.h"

namespace quillory {

void bringWindowForward(WindowControl& window, bool focus) {
    window.show();
    if (window.isMinimized()) window.restore();
    if (focus) window.focus();
}

}  // namespace quillory
