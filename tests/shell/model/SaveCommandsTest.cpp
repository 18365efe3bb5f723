/*
 * Checks the decisions behind Save, Save As and export without opening a dialog or writing a file.
 * planSave turns a command, the current path and the saving flag into a step: ignore, write to a
 * path, or ask for one with a suggested name. withDiagramExtension completes a chosen path, and
 * exportDialogRequest derives an image name from the diagram's name.
 */
#include "shell/model/SaveCommands.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillory {

void PrintTo(const SavePlan& plan, std::ostream* os) {
    // Must follow the order of the Step enumerators, because the step's integer value is the
    // index.
    static constexpr const char* kSteps[] = {"Ignore", "Write", "AskForPath"};
    *os << kSteps[static_cast<int>(plan.step)] << " path='" << plan.path << "' suggested='" << plan.dialog.suggestedName
        << "' extension='" << plan.dialog.extension << "'";
}

namespace {

using Step = SavePlan::Step;

// A plan that writes carries no dialog request, and a plan that asks carries no path. The
// comparison covers both parts, so a leftover value in the unused one fails the test.
SavePlan write(std::string path) { return SavePlan{Step::Write, std::move(path), {}}; }
// The extension is given without a leading dot.
SavePlan ask(std::string suggested) { return SavePlan{Step::AskForPath, {}, {std::move(suggested), "quillory.json"}}; }

struct SavePlanCase {
    const char* name;
    SaveCommand command;
    // Empty for a document that has not been saved yet.
    std::optional<std::string> filePath;
    bool saveUnderWay;
    SavePlan expected;
};

TEST(SaveCommandsTest, PlansSaveAndSaveAs) {
    const SavePlanCase cases[] = {
        {"NewDocumentSaveAsksWithUntitled", SaveCommand::Save, std::nullopt, false, ask("Untitled.quillory.json")},
        {"NewDocumentSaveAsAsksWithUntitled", SaveCommand::SaveAs, std::nullopt, false, ask("Untitled.quillory.json")},
        {"SaveWithPathWritesWithoutDialog", SaveCommand::Save, "/home/ann/plan.quillory.json", false,
         write("/home/ann/plan.quillory.json")},
        {"SaveAsOnWindowsPathSuggestsItsName", SaveCommand::SaveAs, R"(C:\work\plan.quillory.json)", false,
         ask("plan.quillory.json")},
        {"SaveAsSuggestsNameWithoutUpperCaseExtension", SaveCommand::SaveAs, "/tmp/Plan.QUILLORY.JSON", false,
         ask("Plan.quillory.json")},
        {"SaveAsOnFileWithoutExtensionAddsIt", SaveCommand::SaveAs, "/tmp/notes", false, ask("notes.quillory.json")},
        // A diagram saved under an image name still suggests the bare base name.
        {"SaveAsDropsImageEnding", SaveCommand::SaveAs, "/tmp/draft.png", false, ask("draft.quillory.json")},
        // A file opened under another name is saved beside it.
        {"SaveOnPathWithoutExtensionAddsIt", SaveCommand::Save, "/tmp/notes.json", false,
         write("/tmp/notes.json.quillory.json")},
        {"SaveKeepsUpperCaseExtension", SaveCommand::Save, "/tmp/Plan.QUILLORY.JSON", false,
         write("/tmp/Plan.QUILLORY.JSON")},
        // A second save while one from the shell is under way is dropped, so
        // pressing Mod+S twice on a new document shows one dialog only.
        {"SaveWhileSavingIsIgnored", SaveCommand::Save, std::nullopt, true, SavePlan{}},
        {"SaveAsWhileSavingIsIgnored", SaveCommand::SaveAs, "/tmp/plan.quillory.json", true, SavePlan{}},
        {"SaveWithPathWhileSavingIsIgnored", SaveCommand::Save, "/tmp/plan.quillory.json", true, SavePlan{}},
    };
    // Save keeps the path's own spelling, since a changed case could name another file, and only
    // adds a missing ending: notes.json becomes notes.json.quillory.json. Save As reduces the name
    // to its base first, so draft.png is suggested as draft.quillory.json. Both slashes and
    // backslashes end the folder part. While a save is under way the plan equals a default
    // SavePlan, whatever the command or path.
    for (const SavePlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planSave(c.command, c.filePath, c.saveUnderWay), c.expected);
    }
}

TEST(SaveCommandsTest, AppendsTheDiagramExtensionUnlessPresent) {
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"/tmp/plan", "/tmp/plan.quillory.json"},
        {"/tmp/plan.quillory.json", "/tmp/plan.quillory.json"},
        {"/tmp/Plan.Quillory.JSON", "/tmp/Plan.Quillory.JSON"},
        {"/tmp/plan.json", "/tmp/plan.json.quillory.json"},
        {"/tmp/plan.quillory", "/tmp/plan.quillory.quillory.json"},
        {R"(C:\work\plan)", R"(C:\work\plan.quillory.json)"},
        // Only the very end counts, not a folder named like a diagram.
        {"/tmp/a.quillory.json/plan", "/tmp/a.quillory.json/plan.quillory.json"},
    };
    // The ending is matched as a whole and without regard to case. "/tmp/plan.quillory" has only
    // half of it and so gets the full ending added, while "Plan.Quillory.JSON" is left as typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(withDiagramExtension(c.chosen), c.expected);
    }
}

TEST(SaveCommandsTest, SuggestsExportNamesFromTheBaseName) {
    const struct {
        const char* name;
        ExportFormat format;
        std::optional<std::string> filePath;
        SaveDialogRequest expected;
    } cases[] = {
        {"PngOfDiagram", ExportFormat::Png, "/home/ann/plan.quillory.json", {"plan.png", "png"}},
        {"SvgOfDiagram", ExportFormat::Svg, R"(C:\work\plan.quillory.json)", {"plan.svg", "svg"}},
        {"PngOfNewDocument", ExportFormat::Png, std::nullopt, {"Untitled.png", "png"}},
        {"SvgOfNewDocument", ExportFormat::Svg, std::nullopt, {"Untitled.svg", "svg"}},
        {"UpperCaseExtensionDropped", ExportFormat::Svg, "/tmp/Plan.QUILLORY.JSON", {"Plan.svg", "svg"}},
        {"FileWithoutExtension", ExportFormat::Png, "/tmp/notes", {"notes.png", "png"}},
    };
    // The folder and the diagram ending are dropped before the format's ending is added, so
    // plan.quillory.json gives plan.png. Without a path the base name is Untitled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportDialogRequest(c.format, c.filePath), c.expected);
    }
}

}  // namespace
}  // namespace quillory
