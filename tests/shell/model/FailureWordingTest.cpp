/*
 * Checks how fileFailureMessage rewords a low-level failure for the user. Each row gives a
 * command, the path the user chose and the raw text, and the whole resulting sentence is compared,
 * punctuation and spaces included.
 */
#include "shell/model/FailureWording.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// The first row shows the steps: the lead-in up to the colon is dropped, "(os error 30)" goes, the
// first letter becomes small, and "Could not save" with the chosen path is put in front. Only a
// "Could not ..." lead-in is dropped, so "Invalid document:" stays as part of the reason. A first
// word in capitals such as PNG is left alone. If nothing follows the lead-in, the raw text is
// kept, so the message never ends without a reason.
TEST(FailureWording, FileFailuresNameTheChosenFile) {
    struct Case {
        const char* name;
        FileCommand command;
        const char* path;
        const char* failure;
        const char* want;
    };
    const Case cases[] = {
        {"temporary file on a read-only disk", FileCommand::Save, "/home/ann/plan.quillory.json",
         "Could not write temporary file: Read-only file system (os error 30)",
         "Could not save /home/ann/plan.quillory.json: read-only file system"},
        {"replace refused", FileCommand::Save, "/srv/a.quillory.json",
         "Could not atomically replace file: Permission denied (os error 13)",
         "Could not save /srv/a.quillory.json: permission denied"},
        {"folder not made", FileCommand::Save, "/x/y/a.quillory.json",
         "Could not create folder: Not a directory (os error 20)",
         "Could not save /x/y/a.quillory.json: not a directory"},
        {"read of the chosen file", FileCommand::Open, "/d/b.quillory.json",
         "Could not read /d/b.quillory.json: No such file or directory (os error 2)",
         "Could not open /d/b.quillory.json: no such file or directory"},
        {"acronym keeps its case", FileCommand::Open, "/d/latin.json",
         "Could not read /d/latin.json: stream did not contain valid UTF-8",
         "Could not open /d/latin.json: stream did not contain valid UTF-8"},
        {"validation failure is the reason", FileCommand::Open, "/d/c.json", "Invalid document: nodes[0].id is empty",
         "Could not open /d/c.json: invalid document: nodes[0].id is empty"},
        {"image written directly", FileCommand::Export, "/img/a.png", "Could not write /img/a.png: it is a folder",
         "Could not export /img/a.png: it is a folder"},
        {"PNG stays upper case", FileCommand::Export, "/img/a.png", "PNG encoder failed",
         "Could not export /img/a.png: PNG encoder failed"},
        {"a parenthesis that is no error code stays", FileCommand::Save, "/a.quillory.json",
         "Could not write temporary file: Disk full (try later)",
         "Could not save /a.quillory.json: disk full (try later)"},
        {"nothing after the lead-in keeps the whole text", FileCommand::Save, "/a.quillory.json",
         "Could not create folder: ", "Could not save /a.quillory.json: could not create folder: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileFailureMessage(c.command, c.path, c.failure), c.want);
    }
}

}  // namespace
}  // namespace quillory
