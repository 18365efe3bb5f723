/*
 * Builds small documents as JSON and reads results back for the tests. The record builders feed
 * makeDocument, which runs validateDocument, so a fixture passes the same checks as any other
 * document. The timestamps are fixed, so two calls with equal arguments describe the same content.
 * The lookups and the error helper turn a result or a throw into a value that a test can compare.
 */
#pragma once

// Shared fixtures of the operation engine tests.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "document/Document.h"
#include "document/Validation.h"
#include "operations/OperationError.h"

namespace quillory::testsupport {

// A node record in its JSON form, placed at (x, y) with the given size.
inline Json nodeJson(const std::string& id, double x = 0, double y = 0, double width = 180, double height = 90) {
    return Json{{"id", id},
                {"type", "rectangle"},
                {"label", id},
                {"position", {{"x", x}, {"y", y}}},
                {"size", {{"width", width}, {"height", height}}},
                {"style", Json::object()},
                {"data", Json::object()}};
}

// Both ends are given by node ID and no end points are written. The IDs are taken as they come,
// with no check here that such nodes exist.
inline Json edgeJson(const std::string& id, const std::string& source, const std::string& target) {
    return Json{{"id", id},
                {"sourceNodeId", source},
                {"targetNodeId", target},
                {"direction", "forward"},
                {"lineType", "bezier"},
                {"style", Json::object()},
                {"data", Json::object()}};
}

inline Json groupJson(const std::string& id, Json nodeIds) {
    return Json{{"id", id}, {"label", id}, {"nodeIds", std::move(nodeIds)}, {"style", Json::object()}};
}

// A validated document holding the given records.
inline Document makeDocument(Json nodes = Json::array(), Json edges = Json::array(), Json groups = Json::array(),
                             std::int64_t revision = 0) {
    return validateDocument(Json{{"schemaVersion", 1},
                                 {"id", "doc"},
                                 {"title", "Plan"},
                                 {"createdAt", "2024-05-01T09:30:00.000Z"},
                                 {"updatedAt", "2024-05-01T09:30:00.000Z"},
                                 {"revision", revision},
                                 {"nodes", std::move(nodes)},
                                 {"edges", std::move(edges)},
                                 {"groups", std::move(groups)},
                                 {"metadata", Json::object()}});
}

// Nodes a and b, c; edges e1 a→b and e2 b→c; group g of a and b.
inline Document sampleDocument(std::int64_t revision = 0) {
    // Nodes are 180 wide and start 300 apart, so a spans x 0 to 180 and b starts at 300, which
    // leaves gaps of 120.
    return makeDocument(Json::array({nodeJson("a", 0, 0), nodeJson("b", 300, 0), nodeJson("c", 600, 0)}),
                        Json::array({edgeJson("e1", "a", "b"), edgeJson("e2", "b", "c")}),
                        Json::array({groupJson("g", Json::array({"a", "b"}))}), revision);
}

// The pointer is borrowed from the document, so the document must outlive its use. An unknown ID
// gives null.
inline const DiagramNode* findNode(const Document& document, const std::string& id) {
    for (const NodePtr& node : document.nodes) {
        if (node->id == id) return node.get();
    }
    return nullptr;
}

inline const DiagramEdge* findEdge(const Document& document, const std::string& id) {
    for (const EdgePtr& edge : document.edges) {
        if (edge->id == id) return edge.get();
    }
    return nullptr;
}

inline const DiagramGroup* findGroup(const Document& document, const std::string& id) {
    for (const GroupPtr& group : document.groups) {
        if (group->id == id) return group.get();
    }
    return nullptr;
}

// The OperationError `run` throws; a test failure when it throws nothing.
inline std::optional<OperationError> operationErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const OperationError& error) {
        // Returned as a copy, because the caught reference ends with the handler. An exception of
        // another type passes through to the test.
        return error;
    }
    // ADD_FAILURE records the failure and carries on, so callers need ASSERT_TRUE before they read
    // the empty optional.
    ADD_FAILURE() << "no OperationError was thrown";
    return std::nullopt;
}

}  // namespace quillory::testsupport
