#pragma once

// The bar under the top bar that appears when the open file changed on disk
// while the document has unsaved changes: "Reload from disk" or "Keep
// local". It reports the choice; the shell carries it out.

#include "shell/look/ShellWidgets.h"

namespace quillory {

class ConflictBar : public SurfaceFrame {
    Q_OBJECT

public:
    // Hidden until the shell shows it.
    explicit ConflictBar(QWidget* parent = nullptr);

Q_SIGNALS:
    void reloadClicked();
    void keepLocalClicked();
};

}  // namespace quillory
