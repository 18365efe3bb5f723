/*
 * Builds six hand-written documents that still need a layout. Each function fills its own local
 * DiagramBuilder with nodes, then edges, then groups if it has them, and moves the finished
 * document out under a display name. Edges and groups refer to nodes by string id alone, and
 * nothing here looks an id up, so the spelling has to match the node call exactly. Edge ids come
 * from the order of the calls, so that order is part of the result as well. The functions share no
 * state, so one diagram can be changed without touching the others.
 */
#pragma once

// Diagrams of the size and kind people and agents ask for: a web shop's
// services in tiers with groups, an order-handling flowchart with decisions
// and loop-backs, and an order's life as a state machine, each 25 to 40
// nodes, with the labels such diagrams carry. Unlike the generated families
// they are fixed, and drawn as a careful person would connect them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/Document.h"

namespace quillory::bench {

// Pairs a document with the name it is reported under. The names are distinct across the six
// diagrams, which keeps their results apart, so a new diagram needs a name of its own.
struct RealisticDiagram {
    std::string name;
    Document document;  // not laid out yet: every node at the origin
};

namespace detail {

// Gathers one diagram in call order. The methods only append: they do not check for a repeated id,
// an unknown end or an unknown member, so the caller has to keep node ids unique within a
// document. Once the document has been moved out, the builder is finished with; every function
// here does that in its return statement.
struct DiagramBuilder {
    Document document;

    // Sets id, label and size and leaves the position as DiagramNode creates it. The default of
    // 180 by 90 serves nearly all nodes; the flowchart passes smaller sizes for its decisions and
    // its two ends. The size matters beyond looks, since routes and group frames are measured
    // against the node's box.
    void node(const std::string& id, const std::string& label, Size size = {180, 90}) {
        auto node = std::make_shared<DiagramNode>();
        node->id = id;
        node->label = label;
        node->size = size;
        document.nodes.push_back(std::move(node));
    }
    // The direction runs from source to target, and a call without a label leaves the optional
    // empty instead of storing an empty string.
    void edge(const std::string& source, const std::string& target, std::optional<std::string> label = {}) {
        auto edge = std::make_shared<DiagramEdge>();
        // The number is the count of edges before this one is added, so the first edge is e0 and
        // the second e1. That keeps ids unique only while edges are added through this method and
        // none is removed. Inserting a call between two others shifts the id of every edge after
        // it.
        edge->id = "e" + std::to_string(document.edges.size());
        edge->sourceNodeId = source;
        edge->targetNodeId = target;
        edge->label = std::move(label);
        document.edges.push_back(std::move(edge));
    }
    // Membership is stored on the group as a list of node ids; the nodes themselves are not told.
    // The list is taken by value and moved in, so a caller can pass a braced list or a vector it
    // still needs.
    void group(const std::string& id, const std::string& label, std::vector<std::string> members) {
        auto group = std::make_shared<DiagramGroup>();
        group->id = id;
        group->label = label;
        group->nodeIds = std::move(members);
        document.groups.push_back(std::move(group));
    }
};

}  // namespace detail

// 31 services and stores in four tiers, each tier a group.
inline RealisticDiagram shopServices() {
    // The tiers hold 4, 3, 13 and 11 nodes, 31 in all, joined by 39 edges. The third tier is much
    // larger than the others, and the gateway touches 12 edges, 4 coming in and 8 going out, so
    // this diagram has both an uneven tier and a busy hub.
    detail::DiagramBuilder b;
    const std::vector<std::pair<std::string, std::string>> clients{
        {"web", "Web shop"}, {"mobile", "Mobile app"}, {"admin", "Admin console"}, {"partners", "Partner API"}};
    // This local list holds the second tier's nodes. It does not hide the builder's method of the
    // same name, which is always reached through b.
    const std::vector<std::pair<std::string, std::string>> edge{
        {"cdn", "CDN"}, {"gateway", "API gateway"}, {"auth", "Auth"}};
    const std::vector<std::pair<std::string, std::string>> services{{"catalog", "Catalog"},
                                                                    {"search", "Search"},
                                                                    {"cart", "Cart"},
                                                                    {"checkout", "Checkout"},
                                                                    {"orders", "Orders"},
                                                                    {"payments", "Payments"},
                                                                    {"shipping", "Shipping"},
                                                                    {"inventory", "Inventory"},
                                                                    {"pricing", "Pricing"},
                                                                    {"reviews", "Reviews"},
                                                                    {"recommend", "Recommendations"},
                                                                    {"notify", "Notifications"},
                                                                    {"accounts", "Accounts"}};
    const std::vector<std::pair<std::string, std::string>> data{{"catalogDb", "Catalog DB"},
                                                                {"ordersDb", "Orders DB"},
                                                                {"accountsDb", "Accounts DB"},
                                                                {"index", "Search index"},
                                                                {"cache", "Cache"},
                                                                {"bus", "Event bus"},
                                                                {"objects", "Object store"},
                                                                {"warehouse", "Analytics warehouse"},
                                                                {"mail", "Mail relay"},
                                                                {"ledger", "Payment ledger"},
                                                                {"stock", "Stock DB"}};
    // One id list per tier, filled alongside the nodes so that the groups below cannot drift from
    // the tier lists. The size of 4 has to match the number of lists in the loop; a fifth list
    // would index past the end.
    std::vector<std::string> ids[4];
    int tier = 0;
    // Pointers let the loop visit the four vectors without copying them. Their order fixes both
    // the node order and the meaning of ids[0] to ids[3], which the group calls at the end rely
    // on, so reordering the lists here means reordering those calls too.
    for (const auto* list : {&clients, &edge, &services, &data}) {
        for (const auto& [id, label] : *list) {
            b.node(id, label);
            ids[tier].push_back(id);
        }
        ++tier;
    }
    // These three calls give e0 to e2. The admin console is left out because it is joined to the
    // gateway separately below, after its edge to auth.
    for (const char* client : {"web", "mobile", "partners"}) b.edge(client, "gateway");
    b.edge("web", "cdn");
    b.edge("mobile", "cdn");
    b.edge("admin", "auth");
    b.edge("admin", "gateway");
    b.edge("gateway", "auth", std::string("verify"));
    // Adds seven unlabelled edges from one source, e8 to e14. Payments, shipping, inventory,
    // pricing, recommendations and notifications are absent from the list because they are reached
    // through other services, as payments is through checkout.
    for (const char* service : {"catalog", "search", "cart", "checkout", "orders", "accounts", "reviews"})
        b.edge("gateway", service);
    // Not all of these edges step down a single tier. The CDN goes straight from the second tier
    // to the object store in the fourth, while checkout to cart or orders to shipping stays within
    // the third, so a layout meets both long edges and edges inside a group.
    b.edge("cdn", "objects");
    b.edge("auth", "accountsDb");
    b.edge("catalog", "catalogDb");
    b.edge("catalog", "pricing");
    b.edge("catalog", "cache");
    b.edge("search", "index");
    b.edge("search", "recommend");
    b.edge("cart", "pricing");
    b.edge("cart", "cache");
    b.edge("checkout", "cart");
    b.edge("checkout", "payments", std::string("charge"));
    b.edge("checkout", "orders", std::string("place"));
    b.edge("checkout", "inventory", std::string("reserve"));
    b.edge("orders", "ordersDb");
    b.edge("orders", "shipping");
    b.edge("orders", "bus", std::string("events"));
    b.edge("payments", "ledger");
    b.edge("inventory", "stock");
    b.edge("shipping", "notify");
    b.edge("notify", "mail");
    b.edge("accounts", "accountsDb");
    b.edge("reviews", "catalogDb");
    b.edge("recommend", "warehouse");
    b.edge("bus", "warehouse");
    // Each group takes a copy of its tier's ids. Every node was put in exactly one list, so the
    // groups cover all 31 nodes and none belongs to two of them.
    b.group("clients", "Clients", ids[0]);
    b.group("edge", "Edge", ids[1]);
    b.group("services", "Services", ids[2]);
    b.group("data", "Data", ids[3]);
    return {"shop services", std::move(b.document)};
}

// 28 steps of handling an order, with yes/no decisions and two loop-backs.
inline RealisticDiagram orderFlowchart() {
    // The flowchart has 28 nodes, 34 edges and no groups, so any figure about group frames is zero
    // for it.
    detail::DiagramBuilder b;
    // Shared by the six question nodes. Each of them has exactly two outgoing edges, one labelled
    // yes and one labelled no, and a new decision should keep to that.
    const Size decision{140, 90};
    // The first and last nodes are 140 by 60, lower than the steps, which makes three different
    // node sizes in this diagram.
    b.node("start", "Order received", {140, 60});
    b.node("validate", "Validate order");
    b.node("valid", "Valid?", decision);
    b.node("reject", "Reject with reason");
    b.node("stock", "In stock?", decision);
    b.node("backorder", "Offer backorder");
    b.node("accepts", "Customer accepts?", decision);
    b.node("cancel", "Cancel order");
    b.node("reserve", "Reserve stock");
    b.node("charge", "Charge payment");
    b.node("paid", "Payment OK?", decision);
    b.node("retries", "Retries left?", decision);
    b.node("wait", "Wait and retry");
    b.node("release", "Release stock");
    b.node("invoice", "Create invoice");
    b.node("pick", "Pick items");
    b.node("pack", "Pack parcel");
    b.node("label", "Print label");
    b.node("carrier", "Hand to carrier");
    b.node("track", "Track shipment");
    b.node("delivered", "Delivered?", decision);
    b.node("lost", "Open claim");
    b.node("resend", "Resend parcel");
    b.node("confirm", "Confirm delivery");
    b.node("review", "Ask for review");
    b.node("close", "Close order");
    b.node("refund", "Refund payment");
    b.node("end", "Done", {140, 60});
    b.edge("start", "validate");
    b.edge("validate", "valid");
    b.edge("valid", "reject", std::string("no"));
    b.edge("valid", "stock", std::string("yes"));
    b.edge("stock", "backorder", std::string("no"));
    b.edge("backorder", "accepts");
    b.edge("accepts", "cancel", std::string("no"));
    b.edge("accepts", "reserve", std::string("yes"));
    // Second way into reserve: stock goes there directly on yes, while the no branch passes
    // through backorder and accepts before it joins again.
    b.edge("stock", "reserve", std::string("yes"));
    b.edge("reserve", "charge");
    b.edge("charge", "paid");
    b.edge("paid", "retries", std::string("no"));
    b.edge("retries", "wait", std::string("yes"));
    // Closes the payment loop of charge, paid, retries and wait. It is left by yes at paid, or by
    // no at retries, which goes on to release and cancel.
    b.edge("wait", "charge");
    b.edge("retries", "release", std::string("no"));
    b.edge("release", "cancel");
    b.edge("paid", "invoice", std::string("yes"));
    b.edge("invoice", "pick");
    b.edge("pick", "pack");
    b.edge("pack", "label");
    b.edge("label", "carrier");
    b.edge("carrier", "track");
    b.edge("track", "delivered");
    b.edge("delivered", "lost", std::string("no"));
    b.edge("lost", "resend");
    // Closes the delivery loop of track, delivered, lost and resend. The edge returns to track and
    // not to carrier, so the loop is four nodes long.
    b.edge("resend", "track");
    // The claim is not a decision, so its two ways out, to resend and to refund, carry no labels.
    b.edge("lost", "refund");
    b.edge("delivered", "confirm", std::string("yes"));
    b.edge("confirm", "review");
    b.edge("review", "close");
    b.edge("refund", "close");
    // Three branches meet at the end node: rejected, cancelled and closed orders.
    b.edge("reject", "end");
    b.edge("cancel", "end");
    b.edge("close", "end");
    return {"order flowchart", std::move(b.document)};
}

// An order's life: 24 states, 38 transitions labelled with their events.
inline RealisticDiagram orderStates() {
    detail::DiagramBuilder b;
    const std::vector<std::pair<std::string, std::string>> states{{"new", "New"},
                                                                  {"draft", "Draft"},
                                                                  {"submitted", "Submitted"},
                                                                  {"review", "In review"},
                                                                  {"approved", "Approved"},
                                                                  {"declined", "Declined"},
                                                                  {"awaitPay", "Awaiting payment"},
                                                                  {"payFailed", "Payment failed"},
                                                                  {"paid", "Paid"},
                                                                  {"picking", "Picking"},
                                                                  {"packed", "Packed"},
                                                                  {"shipped", "Shipped"},
                                                                  {"inTransit", "In transit"},
                                                                  {"delayed", "Delayed"},
                                                                  {"delivered", "Delivered"},
                                                                  {"returnReq", "Return requested"},
                                                                  {"returned", "Returned"},
                                                                  {"refunded", "Refunded"},
                                                                  {"onHold", "On hold"},
                                                                  {"cancelled", "Cancelled"},
                                                                  {"partial", "Partly shipped"},
                                                                  {"lost", "Lost"},
                                                                  {"closed", "Closed"},
                                                                  {"archived", "Archived"}};
    // All nodes take the default size, and their order is that of the list, not that of the
    // transitions.
    for (const auto& [id, label] : states) b.node(id, label);
    // Each entry is source, target and event. Events are not unique, since "close" occurs four
    // times and "refund" three times, so an edge has to be told apart by its id or its ends and
    // never by its label. Four pairs of states are joined in both directions, such as inTransit
    // and delayed, which gives a router two opposite edges between the same boxes. Archived is the
    // only state without a way out.
    const std::vector<std::tuple<std::string, std::string, std::string>> transitions{
        {"new", "draft", "edit"},
        {"draft", "submitted", "submit"},
        {"draft", "cancelled", "discard"},
        {"submitted", "review", "check"},
        {"review", "approved", "approve"},
        {"review", "declined", "decline"},
        {"review", "draft", "return"},
        {"declined", "draft", "amend"},
        {"declined", "closed", "close"},
        {"approved", "awaitPay", "invoice"},
        {"awaitPay", "paid", "pay"},
        {"awaitPay", "payFailed", "fail"},
        {"payFailed", "awaitPay", "retry"},
        {"payFailed", "cancelled", "give up"},
        {"awaitPay", "onHold", "hold"},
        {"onHold", "awaitPay", "resume"},
        {"onHold", "cancelled", "cancel"},
        {"paid", "picking", "pick"},
        {"paid", "refunded", "refund"},
        {"picking", "packed", "pack"},
        {"picking", "partial", "split"},
        {"partial", "shipped", "ship rest"},
        {"packed", "shipped", "ship"},
        {"shipped", "inTransit", "scan"},
        {"inTransit", "delayed", "delay"},
        {"delayed", "inTransit", "move on"},
        {"inTransit", "delivered", "deliver"},
        {"inTransit", "lost", "lose"},
        {"lost", "refunded", "refund"},
        {"lost", "shipped", "resend"},
        {"delivered", "returnReq", "return"},
        {"returnReq", "returned", "receive"},
        {"returnReq", "delivered", "withdraw"},
        {"returned", "refunded", "refund"},
        {"delivered", "closed", "close"},
        {"refunded", "closed", "close"},
        {"cancelled", "closed", "close"},
        {"closed", "archived", "archive"}};
    // The table order sets the edge ids, from e0 for new to draft up to e37 for closed to
    // archived.
    for (const auto& [from, to, event] : transitions) b.edge(from, to, event);
    return {"order states", std::move(b.document)};
}

// 28 services, clients and stores of a web shop in five grouped tiers, as an agent sketches them.
inline RealisticDiagram serviceTiers() {
    // 28 nodes and 30 edges. It covers much the same ground as shopServices but has five smaller
    // tiers, with the event bus and its workers in a tier of their own. All nodes keep the default
    // size.
    detail::DiagramBuilder b;
    b.node("web", "Web app");
    b.node("mobile", "Mobile app");
    b.node("partner", "Partner API");
    b.node("admin", "Admin console");
    b.node("cdn", "CDN");
    b.node("gateway", "API gateway");
    b.node("auth", "Auth service");
    b.node("limiter", "Rate limiter");
    b.node("orders", "Orders");
    b.node("payments", "Payments");
    b.node("inventory", "Inventory");
    b.node("shipping", "Shipping");
    b.node("notify", "Notifications");
    b.node("search", "Search");
    b.node("users", "Users");
    b.node("catalog", "Catalog");
    b.node("bus", "Event bus");
    b.node("orderWorker", "Order worker");
    b.node("mailWorker", "Email worker");
    b.node("analytics", "Analytics");
    b.node("ordersDb", "Orders DB");
    b.node("paymentsDb", "Payments DB");
    b.node("inventoryDb", "Inventory DB");
    b.node("usersDb", "Users DB");
    b.node("index", "Search index");
    b.node("cache", "Cache");
    b.node("objects", "Object storage");
    b.node("warehouse", "Data warehouse");
    b.edge("web", "cdn");
    // The plain literal converts to the optional label, so no explicit std::string is needed.
    b.edge("web", "gateway", "HTTPS");
    b.edge("mobile", "gateway", "HTTPS");
    b.edge("partner", "gateway");
    b.edge("admin", "gateway");
    b.edge("gateway", "auth", "verify");
    b.edge("gateway", "limiter");
    b.edge("gateway", "orders");
    b.edge("gateway", "search");
    b.edge("gateway", "users");
    b.edge("gateway", "catalog");
    b.edge("orders", "payments", "charge");
    b.edge("orders", "inventory", "reserve");
    b.edge("orders", "shipping");
    b.edge("orders", "bus", "events");
    b.edge("payments", "bus");
    b.edge("shipping", "notify");
    b.edge("bus", "orderWorker");
    b.edge("bus", "mailWorker");
    b.edge("bus", "analytics");
    b.edge("orders", "ordersDb");
    b.edge("payments", "paymentsDb");
    b.edge("inventory", "inventoryDb");
    b.edge("users", "usersDb");
    b.edge("search", "index");
    b.edge("catalog", "cache");
    b.edge("cdn", "objects");
    b.edge("analytics", "warehouse", "load");
    // Runs against the tier order, from the fourth group back to notify in the third, which
    // shipping also feeds. Most other edges go down the tiers or stay inside one.
    b.edge("mailWorker", "notify");
    b.edge("auth", "usersDb");
    // The groups hold 4, 4, 8, 4 and 8 members and together name each of the 28 nodes once. The
    // lists are written out by hand here, so a node added above has to be added to one of them as
    // well or it stays outside every frame.
    b.group("g0", "Clients", {"web", "mobile", "partner", "admin"});
    b.group("g1", "Edge", {"cdn", "gateway", "auth", "limiter"});
    b.group("g2", "Services", {"orders", "payments", "inventory", "shipping", "notify", "search", "users", "catalog"});
    b.group("g3", "Async", {"bus", "orderWorker", "mailWorker", "analytics"});
    b.group("g4", "Data",
            {"ordersDb", "paymentsDb", "inventoryDb", "usersDb", "index", "cache", "objects", "warehouse"});
    return {"service tiers with groups", std::move(b.document)};
}

// A 25-step order flowchart with decisions and loop-backs, as an agent sketches it.
inline RealisticDiagram orderFlowSketch() {
    // 25 nodes and 30 edges, without groups. Unlike in orderFlowchart, the decisions have the same
    // size as the steps, so only their labels and outgoing edges mark them out.
    detail::DiagramBuilder b;
    b.node("start", "Order received");
    b.node("validate", "Validate order");
    b.node("valid", "Valid?");
    b.node("reject", "Reject order");
    b.node("notifyReject", "Tell customer");
    b.node("stock", "Check stock");
    b.node("inStock", "In stock?");
    b.node("backorder", "Backorder items");
    b.node("wait", "Wait for supplier");
    b.node("arrived", "Arrived?");
    b.node("reserve", "Reserve items");
    b.node("charge", "Charge card");
    b.node("paid", "Payment ok?");
    b.node("retry", "Retry payment");
    b.node("retries", "Retries left?");
    b.node("cancel", "Cancel order");
    b.node("pick", "Pick items");
    b.node("pack", "Pack parcel");
    b.node("label", "Print label");
    b.node("ship", "Hand to carrier");
    b.node("track", "Send tracking");
    b.node("delivered", "Delivered?");
    b.node("claim", "Open claim");
    b.node("close", "Close order");
    b.node("done", "Done");
    b.edge("start", "validate");
    b.edge("validate", "valid");
    b.edge("valid", "reject", "no");
    b.edge("reject", "notifyReject");
    b.edge("notifyReject", "done");
    b.edge("valid", "stock", "yes");
    b.edge("stock", "inStock");
    b.edge("inStock", "backorder", "no");
    b.edge("backorder", "wait");
    b.edge("wait", "arrived");
    // The shortest loop here: wait and arrived point at each other, so two opposite edges join the
    // same pair of boxes.
    b.edge("arrived", "wait", "not yet");
    b.edge("arrived", "reserve", "yes");
    b.edge("inStock", "reserve", "yes");
    b.edge("reserve", "charge");
    b.edge("charge", "paid");
    b.edge("paid", "retry", "no");
    b.edge("retry", "retries");
    // Returns to charge from the decision itself, so the loop runs charge, paid, retry, retries.
    // The third loop goes from claim back to ship.
    b.edge("retries", "charge", "yes");
    b.edge("retries", "cancel", "no");
    b.edge("cancel", "notifyReject");
    b.edge("paid", "pick", "yes");
    b.edge("pick", "pack");
    b.edge("pack", "label");
    b.edge("label", "ship");
    b.edge("ship", "track");
    b.edge("track", "delivered");
    b.edge("delivered", "claim", "no");
    b.edge("claim", "ship", "resend");
    b.edge("delivered", "close", "yes");
    b.edge("close", "done");
    return {"flowchart with loop-backs", std::move(b.document)};
}

// A support ticket's 25 states and 34 transitions, as an agent sketches them.
inline RealisticDiagram ticketStates() {
    // 25 nodes and 34 edges. The progress state is the hub with 12 edges, 7 coming in and 5 going
    // out, which crowds many connector ends onto one box. Four states exchange edges with it in
    // both directions: waitCustomer, waitVendor, escalated and review. Some transitions have no
    // label, so labelled and plain edges are mixed.
    detail::DiagramBuilder b;
    b.node("new", "New");
    b.node("triage", "Triage");
    b.node("assigned", "Assigned");
    b.node("progress", "In progress");
    b.node("waitCustomer", "Waiting on customer");
    b.node("waitVendor", "Waiting on vendor");
    b.node("escalated", "Escalated");
    b.node("review", "In review");
    b.node("resolved", "Resolved");
    b.node("reopened", "Reopened");
    b.node("closed", "Closed");
    b.node("duplicate", "Duplicate");
    b.node("spam", "Spam");
    b.node("archived", "Archived");
    b.node("onHold", "On hold");
    b.node("scheduled", "Scheduled");
    b.node("testing", "Testing");
    b.node("released", "Released");
    b.node("verified", "Verified");
    b.node("rejected", "Rejected");
    b.node("merged", "Merged");
    b.node("expired", "Expired");
    b.node("feedback", "Feedback");
    b.node("survey", "Survey sent");
    b.node("done", "Done");
    b.edge("new", "triage", "open");
    b.edge("triage", "assigned", "assign");
    b.edge("triage", "duplicate", "dup");
    b.edge("triage", "spam", "spam");
    b.edge("assigned", "progress", "start");
    b.edge("progress", "waitCustomer", "ask");
    b.edge("waitCustomer", "progress", "reply");
    b.edge("progress", "waitVendor");
    b.edge("waitVendor", "progress");
    b.edge("progress", "escalated", "escalate");
    b.edge("escalated", "progress");
    b.edge("progress", "onHold", "hold");
    b.edge("onHold", "scheduled");
    b.edge("scheduled", "progress");
    b.edge("progress", "review", "submit");
    b.edge("review", "progress", "changes");
    b.edge("review", "testing", "approve");
    b.edge("testing", "rejected", "fail");
    b.edge("rejected", "progress");
    b.edge("testing", "released", "pass");
    b.edge("released", "resolved");
    b.edge("resolved", "verified");
    b.edge("resolved", "reopened", "reopen");
    b.edge("reopened", "assigned");
    b.edge("verified", "closed");
    b.edge("closed", "feedback");
    b.edge("feedback", "survey");
    b.edge("survey", "done");
    b.edge("duplicate", "merged");
    b.edge("merged", "archived");
    b.edge("spam", "archived");
    b.edge("waitCustomer", "expired", "timeout");
    b.edge("expired", "closed");
    // Done is the only state without a way out, reached from survey and from archived.
    b.edge("archived", "done");
    return {"state machine", std::move(b.document)};
}

// Every call builds all six documents afresh, so laying out one result leaves later calls
// unaffected. A new diagram has to be added to this list to be returned, and its place in the list
// is its place in the results.
inline std::vector<RealisticDiagram> realisticDiagrams() {
    return {shopServices(), orderFlowchart(), orderStates(), serviceTiers(), orderFlowSketch(), ticketStates()};
}

}  // namespace quillory::bench
