#pragma once

// The host commands by name, as the editor and the request bridge call them:
// a command name and one argument record in, one JSON value out, or a
// HostError with the plain text.

#include <array>
#include <string_view>

#include "desktop_ipc/HostNames.h"
#include "document/Document.h"
#include "host_seams/HostServices.h"

namespace quillory {

// Runs `command` ("choose_open_file", "choose_save_file", "read_diagram_file",
// "save_text_file", "save_binary_file", "file_info", "get_initial_path") with
// the members of `arguments`. A missing argument or one of the wrong type
// fails before anything is done, with a text naming the argument and the
// command; an unknown name fails with "Unknown host command: {name}".
Json runFileHostCommand(HostServices& host, std::string_view command, const Json& arguments);

}  // namespace quillory
