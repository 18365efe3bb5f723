#pragma once

#include <functional>

namespace quillory {

class Editor;
class MainWindow;

// Runs the editor: start-up, main window, event loop. Returns the process
// exit status. `started`, when given, is called once the editor has
// started, before the event loop runs (test programs script a person
// through it).
int runApplication(int argc, char** argv, const std::function<void(Editor&, MainWindow&)>& started = {});

}  // namespace quillory
