#pragma once

// How a failed file command reads on the person's status line. The host's
// texts are made for agents and name the step that failed ("Could not write
// temporary file: Read-only file system (os error 30)"), which tells a
// person nothing about the file they chose and names one they never saw.
// The shell words the failure around the chosen file instead; agents keep
// the host's texts on the wire.

#include <string>
#include <string_view>

namespace quillory {

enum class FileCommand { Open, Save, Export };

// "Could not {open|save|export} {chosenPath}: {reason}", where the reason is
// `failure` without the host's own lead-in ("Could not write temporary
// file: ", "Could not read {path}: "...) and without the operating system's
// " (os error N)", its first word in lower case unless it is an acronym.
// A failure with nothing left after the lead-in keeps its whole text.
std::string fileFailureMessage(FileCommand command, std::string_view chosenPath, std::string_view failure);

}  // namespace quillory
