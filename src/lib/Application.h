#pragma once

namespace quillory {

// Runs the editor: start-up, main window, event loop. Returns the process
// exit status.
int runApplication(int argc, char** argv);

}  // namespace quillory
