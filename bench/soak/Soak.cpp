// The soak: agents drive the real editor (offscreen, private LOCALAPPDATA)
// at once for a fixed time with edits that carry the revision they expect,
// reads, PNG and SVG renders and layouts of a 200-node diagram, while the
// editor's resident memory is sampled. At the end it reports the answers by
// command and code, the revisions committed, latency percentiles and memory
// over time, and checks that the file on disk is the editor's document.
//
// Exit status 0 when every answer was a success or "REVISION_CONFLICT",
// every commit had a revision of its own, the file equals the document and
// memory stayed within the bounds given.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "document/DocumentFile.h"
#include "document/DocumentJson.h"
#include "document/Validation.h"
#include "document/testing/SampleDocument.h"

// The environment as it stands when the editor is spawned, so the child sees the variables
// `Editor` has just set.
extern char** environ;

namespace quillory {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Filled by `parseOptions`, which keeps the durations and the agent count at 1 or more and the
// shares non-negative with a sum above 0. `runAgent` and the sampler rely on those ranges and do
// not check them again.
struct Options {
    int seconds = 600;
    int agents = 8;
    int sampleSeconds = 10;
    double maxRssMb = 600;
    // Growth is measured from the middle of the run to its end, not from the start; `runSoak`
    // works it out.
    double maxGrowthPercent = 15;
    // A macro the build has to define; `--editor` overrides it.
    std::string editor = QUILLORY_EXECUTABLE;
    // Shares of edits, reads, PNG renders, SVG renders and layouts.
    std::array<int, 5> mix{45, 15, 15, 15, 10};
};

// Returns 2, so that a wrong command line can be told from a soak that ran and failed, which exits
// with 1.
int usage() {
    std::fprintf(stderr,
                 "Usage: quillory_soak [--seconds N] [--agents N] [--sample-seconds N] [--max-rss-mb MB]\n"
                 "                     [--max-growth-percent P] [--editor PATH]\n"
                 "                     [--mix EDITS,READS,PNG,SVG,LAYOUTS]  (shares, default 45,15,15,15,10)\n");
    return 2;
}

// Reads the arguments in pairs of name and value. Nullopt stands for an unknown name, a name
// without a value or a number out of range, and makes `main` print the usage. When an option is
// repeated, the last one wins.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Checked before the name is looked at, because every option takes a value; `argv[++i]`
        // below would otherwise read past the last argument.
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (name == "--seconds") {
            options.seconds = std::stoi(value);
        } else if (name == "--agents") {
            options.agents = std::stoi(value);
        } else if (name == "--sample-seconds") {
            options.sampleSeconds = std::stoi(value);
        } else if (name == "--max-rss-mb") {
            options.maxRssMb = std::stod(value);
        } else if (name == "--max-growth-percent") {
            options.maxGrowthPercent = std::stod(value);
        } else if (name == "--editor") {
            options.editor = value;
        } else if (name == "--mix") {
            // `sscanf` returns how many numbers it converted, so a short list such as "45,15"
            // gives 2 and is refused.
            if (std::sscanf(value.c_str(), "%d,%d,%d,%d,%d", &options.mix[0], &options.mix[1], &options.mix[2],
                            &options.mix[3], &options.mix[4]) != 5) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // A sampling interval of 0 would leave the sampler's deadline always in the past, and it would
    // loop without ever waiting.
    if (options.seconds < 1 || options.agents < 1 || options.sampleSeconds < 1) return std::nullopt;
    // Shares need not add up to 100: 3,1,0,0,0 gives about three edits to each read. Their sum
    // must be at least 1, because `runAgent` draws a number from 0 to the sum less 1, and a
    // negative share would upset the running totals it compares that number with.
    if (std::any_of(options.mix.begin(), options.mix.end(), [](int share) { return share < 0; }) ||
        std::accumulate(options.mix.begin(), options.mix.end(), 0) < 1) {
        return std::nullopt;
    }
    return options;
}

// Resident memory of `pid` in MB, from /proc.
double residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The 6 skips "VmRSS:"; `strtod` then passes over the blanks and stops at the unit. The
        // kernel reports kB, so 204800 becomes 200 MB.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    // Reached when the status file cannot be read or has no such line, for instance once the
    // process has gone.
    return 0;
}

// Owns the editor process: the constructor returns only once the editor has answered a command,
// and the destructor ends it. After construction the members are only read, so the agents can
// share one object and call `send` from their own threads.
class Editor {
public:
    // Changes this process's own environment and working directory, since the spawned editor
    // inherits both. All of it has to come before the spawn.
    Editor(const Options& options, const fs::path& appData, const fs::path& work) {
        ::setenv("LOCALAPPDATA", appData.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", appData.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::chdir(work.c_str());
        // `posix_spawn` wants a null-terminated array of non-const pointers, hence the cast and
        // the closing `nullptr`.
        std::vector<char*> argv{const_cast<char*>(options.editor.c_str()), nullptr};
        // `posix_spawn` does not search PATH, so the option has to be a path to the executable.
        if (::posix_spawn(&pid_, options.editor.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("could not start " + options.editor);
        }
        const fs::path descriptorPath = appData / "Quillory" / "ipc.json";
        // Polls every 50 ms for up to 60 s, as the editor needs time to write its descriptor and
        // begin to answer.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            descriptor_ = readDesktopDescriptor(descriptorPath);
            // The descriptor must name the process just spawned; one carrying another pid is
            // ignored and read again on the next round.
            if (descriptor_ && descriptor_->pid == static_cast<std::uint32_t>(pid_)) {
                try {
                    // A descriptor alone does not show that the editor answers yet. A failed call
                    // is swallowed here and tried again until the deadline.
                    if (send({{"type", "getStatus"}}).value("ok", false)) return;
                } catch (const DesktopIpcClientError&) {
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("the editor did not start serving agents");
    }

    ~Editor() {
        ::kill(pid_, SIGTERM);
        // Waiting for the exit reaps the child and makes sure it has stopped using its folder
        // before `runSoak` deletes it.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    // Each call gets a request id of its own. The 120 s is the timeout handed to the client, long
    // enough for commands that queue behind those of other agents.
    Json send(const Json& command) const {
        return sendDesktopCommand(*descriptor_, makeRequestId(), command, std::chrono::seconds(120));
    }

    pid_t pid() const { return pid_; }

private:
    // Set by `posix_spawn`; also used for the memory samples and the final signal.
    pid_t pid_ = 0;
    std::optional<DesktopDescriptor> descriptor_;
};

// What the agents saw, shared by all of them.
class Tally {
public:
    // Counts an answer under its error code, or "ok", and keeps its latency. A conflict is an
    // expected outcome when several agents edit one document, so it is not listed as unexpected.
    void answer(const std::string& command, const Json& response, double ms) {
        const std::string code =
            response.value("ok", false) ? "ok" : response["error"].value("code", std::string("(no code)"));
        std::lock_guard lock(mutex_);
        ++answers_[command][code];
        latencies_[command].push_back(ms);
        // Only the first 10 texts are kept, so a run that fails constantly does not fill memory or
        // the report; `answers_` still counts every one.
        if (code != "ok" && code != "REVISION_CONFLICT" && unexpected_.size() < 10) {
            unexpected_.push_back(command + ": " + response.dump());
        }
    }

    // For commands that threw instead of answering. No latency is recorded, and the "(no answer)"
    // code makes `report` return false.
    void failure(const std::string& command, const std::string& what) {
        std::lock_guard lock(mutex_);
        ++answers_[command]["(no answer)"];
        if (unexpected_.size() < 10) unexpected_.push_back(command + ": " + what);
    }

    // A commit's revisions; a revision seen twice is a fault.
    void commit(std::int64_t oldRevision, std::int64_t newRevision) {
        std::lock_guard lock(mutex_);
        // A commit must raise the revision by exactly one, and no two commits may report the same
        // result. If two agents were both told they went from 7 to 8, the second insert fails and
        // is counted. An answer lacking both fields arrives as -2 and -2, which fails the first
        // test.
        if (newRevision != oldRevision + 1 || !revisions_.insert(newRevision).second) ++badRevisions_;
    }

    // Prints the totals and returns whether the run was clean: only "ok" and conflicts among the
    // answers, and no bad revision.
    bool report() const {
        std::lock_guard lock(mutex_);
        bool clean = true;
        std::printf("\nanswers by command and code\n");
        for (const auto& [command, codes] : answers_) {
            std::printf("  %-16s", command.c_str());
            for (const auto& [code, count] : codes) {
                std::printf(" %s=%" PRIu64, code.c_str(), count);
                if (code != "ok" && code != "REVISION_CONFLICT") clean = false;
            }
            std::printf("\n");
        }
        std::printf("\nlatency in ms            count      p50      p90      p99      max\n");
        // Copies each entry on purpose: sorting must not reorder the member inside a const method.
        // A list is never empty here, because an entry is created only together with its first
        // latency.
        for (auto [command, values] : latencies_) {
            std::sort(values.begin(), values.end());
            // Takes the nearest lower rank without interpolating. With 10 values, p90 is index 0.9
            // * 9 = 8.1, cut to 8, the second largest.
            const auto at = [&](double q) { return values[static_cast<std::size_t>(q * (values.size() - 1))]; };
            std::printf("  %-16s %10zu %8.1f %8.1f %8.1f %8.1f\n", command.c_str(), values.size(), at(0.5), at(0.9),
                        at(0.99), values.back());
        }
        std::printf("\nrevisions: %zu commits", revisions_.size());
        // The set is ordered, so its ends are the lowest and highest revision.
        if (!revisions_.empty()) std::printf(", %" PRId64 " to %" PRId64, *revisions_.begin(), *revisions_.rbegin());
        std::printf(", %d not their own\n", badRevisions_);
        for (const std::string& text : unexpected_) std::printf("  unexpected: %s\n", text.c_str());
        return clean && badRevisions_ == 0;
    }

    // The highest revision the agents have been told of, or -1 before the first commit. The
    // sampler prints it while agents are still adding to the set, hence the lock.
    std::int64_t lastRevision() const {
        std::lock_guard lock(mutex_);
        return revisions_.empty() ? -1 : *revisions_.rbegin();
    }

private:
    // Guards all the members below; mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::uint64_t>> answers_;
    std::map<std::string, std::vector<double>> latencies_;
    std::set<std::int64_t> revisions_;
    int badRevisions_ = 0;
    std::vector<std::string> unexpected_;
};

// What every agent thread reads. It refers to locals of `runSoak`, which joins the agents before
// those go out of scope. Nothing here changes during the run except the tally, which locks itself.
struct Shared {
    const Editor& editor;
    std::string path;
    fs::path work;
    std::vector<std::string> nodeIds;
    Tally& tally;
    Clock::time_point end;
    std::array<int, 5> mix;
};

// One agent: until the end time it draws a command by the shares, sends it and waits for the
// answer. It keeps the last revision it heard of and sends that with its edits, so commits by
// others in the meantime can lead to conflicts.
void runAgent(const Shared& shared, int index) {
    // A fixed seed for each index, 1 for agent 0 and 7920 for agent 1, gives agents different
    // sequences that repeat from run to run. How far each gets still depends on timing.
    std::mt19937_64 random(static_cast<std::uint64_t>(index) * 7919 + 1);
    // An index from 0 to `count` - 1. `count` must not be 0, since the subtraction would wrap
    // around.
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    // Only a starting guess; a refused edit makes `committed` ask for the real revision.
    std::int64_t known = 0;
    // Sends a command and tallies its answer or failure. An exception ends here as nullopt, since
    // one leaving the thread function would terminate the whole soak.
    const auto timed = [&](const std::string& name, const Json& command) -> std::optional<Json> {
        const auto start = Clock::now();
        try {
            Json response = shared.editor.send(command);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            shared.tally.answer(name, response, ms);
            return response;
        } catch (const std::exception& error) {
            shared.tally.failure(name, error.what());
            return std::nullopt;
        }
    };
    // Follows up an edit or layout. Success is tallied as a commit and gives the next expected
    // revision; after a refusal the status is fetched, so the next edit does not repeat a stale
    // revision. Without an answer `known` stays as it was.
    const auto committed = [&](const std::optional<Json>& response) {
        if (!response) return;
        if (response->value("ok", false)) {
            const Json& result = (*response)["result"];
            shared.tally.commit(result.value("oldRevision", std::int64_t{-2}),
                                result.value("newRevision", std::int64_t{-2}));
            known = result.value("newRevision", known);
        } else if (const auto status = timed("getStatus", {{"type", "getStatus"}});
                   status && status->value("ok", false)) {
            known = (*status)["result"].value("revision", known);
        }
    };
    // Output files of its own for each agent, so that renders running at once do not write over
    // each other.
    const std::string png = (shared.work / ("agent" + std::to_string(index) + ".png")).string();
    const std::string svg = (shared.work / ("agent" + std::to_string(index) + ".svg")).string();
    // Checked only between commands, so one already sent may finish after the end time.
    while (Clock::now() < shared.end) {
        const auto& mix = shared.mix;
        const std::size_t roll = pick(static_cast<std::size_t>(std::accumulate(mix.begin(), mix.end(), 0)));
        // True when the roll falls within the first `shares` kinds. With the default mix a roll of
        // 50 is not below 45, but is below 45 + 15, so it becomes a read; 90 to 99 are left for
        // layouts.
        const auto below = [&](int shares) {
            return roll < static_cast<std::size_t>(std::accumulate(mix.begin(), mix.begin() + shares, 0));
        };
        if (below(1)) {
            Json operations = Json::array();
            // One to three operations go in one command under one expected revision, and may name
            // the same node twice.
            const std::size_t count = 1 + pick(3);
            for (std::size_t k = 0; k < count; ++k) {
                // The ids stay usable all through the run, as the agents move and relabel nodes
                // but never add or delete any.
                const std::string& id = shared.nodeIds[pick(shared.nodeIds.size())];
                if (pick(2) == 0) {
                    operations.push_back(
                        {{"type", "moveNode"},
                         {"nodeId", id},
                         {"position",
                          {{"x", static_cast<double>(pick(4000))}, {"y", static_cast<double>(pick(3000))}}}});
                } else {
                    operations.push_back(
                        {{"type", "updateNode"},
                         {"nodeId", id},
                         {"patch", {{"label", "agent " + std::to_string(index) + " #" + std::to_string(pick(1000))}}}});
                }
            }
            committed(timed("applyOperations", {{"type", "applyOperations"},
                                                {"path", shared.path},
                                                {"expectedRevision", known},
                                                {"operations", std::move(operations)}}));
        } else if (below(2)) {
            const auto response = timed(
                "getDocument", {{"type", "getDocument"}, {"path", shared.path}, {"includeDocument", pick(2) == 0}});
            // A read also refreshes `known`, which makes a conflict on the next edit less likely.
            if (response && response->value("ok", false)) known = (*response)["result"].value("revision", known);
        } else if (below(3)) {
            timed("renderPng",
                  {{"type", "renderDocument"}, {"path", shared.path}, {"format", "png"}, {"outputPath", png}});
        } else if (below(4)) {
            timed("renderSvg",
                  {{"type", "renderDocument"}, {"path", shared.path}, {"format", "svg"}, {"outputPath", svg}});
        } else {
            committed(timed("autoLayout", {{"type", "autoLayout"},
                                           {"path", shared.path},
                                           {"expectedRevision", known},
                                           {"direction", pick(2) == 0 ? "RIGHT" : "DOWN"}}));
        }
    }
}

// Binary mode keeps the bytes as they are; a file that cannot be opened yields an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets up a private folder and a sample diagram, runs the agents and the memory sampler against
// one editor, then judges answers, file and memory. Returns the exit status.
int runSoak(const Options& options) {
    // A writable array, because `mkdtemp` replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/quillory-soak-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return std::perror("mkdtemp"), 1;
    const fs::path root(pattern);
    const fs::path appData = root / "appdata";
    const fs::path work = root / "work";
    fs::create_directories(appData);
    fs::create_directories(work);

    testing::SampleDocumentOptions sample;
    sample.nodeCount = 200;
    sample.edgeCount = 300;
    sample.groupCount = 5;
    const Document document = testing::makeSampleDocument(sample);
    const fs::path file = work / "soak.quillory.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // editor opens it.
    std::ofstream(file, std::ios::binary) << writeDocumentFile(document);
    std::vector<std::string> nodeIds;
    for (const auto& node : document.nodes) nodeIds.push_back(node->id);

    bool clean = true;
    // Declared outside the block below, as the verdict on memory is reached after the editor has
    // been stopped.
    std::vector<std::pair<double, double>> memory;  // seconds, MB
    {
        Editor editor(options, appData, work);
        const Json opened = editor.send({{"type", "openDocument"}, {"path", file.string()}});
        if (!opened.value("ok", false)) {
            std::fprintf(stderr, "could not open the diagram: %s\n", opened.dump().c_str());
            return 1;
        }
        std::printf("soak: %d agents for %d s against pid %d, a diagram of %zu nodes and %zu edges\n", options.agents,
                    options.seconds, static_cast<int>(editor.pid()), document.nodes.size(), document.edges.size());
        std::printf("%8s %10s %10s\n", "seconds", "rss MB", "revision");

        Tally tally;
        const auto start = Clock::now();
        Shared shared{editor,     file.string(), work, nodeIds, tally, start + std::chrono::seconds(options.seconds),
                      options.mix};
        std::atomic<bool> done{false};
        std::mutex sampleMutex;
        std::condition_variable sampleWake;
        // Only this thread touches `memory` until it is joined. It holds the mutex except while
        // waiting.
        std::thread sampler([&] {
            std::unique_lock lock(sampleMutex);
            for (int tick = 0;; ++tick) {
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                const double mb = residentMb(editor.pid());
                memory.emplace_back(seconds, mb);
                std::printf("%8.0f %10.1f %10" PRId64 "\n", seconds, mb, tally.lastRevision());
                std::fflush(stdout);
                // Deadlines count from `start`, not from the last sample, so delays do not add up:
                // at 10 s intervals tick 0 waits until 10 s and tick 1 until 20 s. Setting `done`
                // ends the wait early.
                if (sampleWake.wait_until(lock, start + std::chrono::seconds((tick + 1) * options.sampleSeconds),
                                          [&] { return done.load(); })) {
                    break;
                }
            }
        });
        std::vector<std::thread> agents;
        for (int i = 0; i < options.agents; ++i) agents.emplace_back(runAgent, std::cref(shared), i);
        for (std::thread& agent : agents) agent.join();
        {
            // Setting the flag under the mutex keeps it from falling between the sampler's test
            // and its wait, where the notification would be lost and the sampler would sleep on to
            // its next deadline.
            std::lock_guard lock(sampleMutex);
            done = true;
        }
        sampleWake.notify_all();
        sampler.join();
        // A last sample after all agents have finished, and before the checks below add to the
        // editor's memory. It also marks the end of the growth measurement.
        const double endMb = residentMb(editor.pid());
        memory.emplace_back(std::chrono::duration<double>(Clock::now() - start).count(), endMb);

        // `report` stands first so that it is called, and prints, whatever `clean` holds.
        clean = tally.report() && clean;

        // The file the agents' edits were saved to holds the editor's document.
        const Json got = editor.send({{"type", "getDocument"}, {"path", file.string()}, {"includeDocument", true}});
        // Compared as values whose members have no order: the wire sorts
        // the members of every object, free-form maps included.
        const bool same = got.value("ok", false) &&
                          nlohmann::json::parse(writeDocumentFile(readDocumentText(readText(file)))) ==
                              nlohmann::json::parse(writeDocumentFile(validateDocument(got["result"]["document"])));
        std::printf("file equals the editor's document: %s (revision %" PRId64 ")\n", same ? "yes" : "NO",
                    got["result"].value("revision", std::int64_t{-1}));
        clean = clean && same;
    }

    double peak = 0;
    for (const auto& [seconds, mb] : memory) peak = std::max(peak, mb);
    const double total = memory.back().first;
    // The last sample taken in the first half of the run. With a total of 605 s the half is 302.5
    // s, so the sample near 300 s is used. Memory gained while the editor warms up thus does not
    // count as growth.
    double middle = memory.front().second;
    for (const auto& [seconds, mb] : memory) {
        if (seconds <= total / 2) middle = mb;
    }
    const double end = memory.back().second;
    // From 400 MB in the middle to 450 MB at the end is 12.5 %, within the default 15; 470 MB
    // would be 17.5 % and fail. A middle of 0 means no reading, and skips the division.
    const double growth = middle > 0 ? (end - middle) / middle * 100 : 0;
    const bool bounded = peak <= options.maxRssMb && growth <= options.maxGrowthPercent;
    std::printf(
        "memory: peak %.1f MB (bound %.0f), middle %.1f MB, end %.1f MB, growth from the middle %.1f %% "
        "(bound %.0f %%): %s\n",
        peak, options.maxRssMb, middle, end, growth, options.maxGrowthPercent, bounded ? "within" : "EXCEEDED");
    // The block above has ended, so the editor has exited and no longer writes here.
    fs::remove_all(root);
    const bool passed = clean && bounded;
    std::printf("soak %s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}

}  // namespace
}  // namespace quillory

// Exits with 2 for a bad command line, 1 for a failed or aborted soak and 0 for a pass.
int main(int argc, char** argv) {
    const auto options = quillory::parseOptions(argc, argv);
    if (!options) return quillory::usage();
    try {
        return quillory::runSoak(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak: %s\n", error.what());
        return 1;
    }
}
