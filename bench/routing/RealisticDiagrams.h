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

struct RealisticDiagram {
    std::string name;
    Document document;  // not laid out yet: every node at the origin
};

namespace detail {

struct DiagramBuilder {
    Document document;

    void node(const std::string& id, const std::string& label, Size size = {180, 90}) {
        auto node = std::make_shared<DiagramNode>();
        node->id = id;
        node->label = label;
        node->size = size;
        document.nodes.push_back(std::move(node));
    }
    void edge(const std::string& source, const std::string& target, std::optional<std::string> label = {}) {
        auto edge = std::make_shared<DiagramEdge>();
        edge->id = "e" + std::to_string(document.edges.size());
        edge->sourceNodeId = source;
        edge->targetNodeId = target;
        edge->label = std::move(label);
        document.edges.push_back(std::move(edge));
    }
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
    detail::DiagramBuilder b;
    const std::vector<std::pair<std::string, std::string>> clients{
        {"web", "Web shop"}, {"mobile", "Mobile app"}, {"admin", "Admin console"}, {"partners", "Partner API"}};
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
    std::vector<std::string> ids[4];
    int tier = 0;
    for (const auto* list : {&clients, &edge, &services, &data}) {
        for (const auto& [id, label] : *list) {
            b.node(id, label);
            ids[tier].push_back(id);
        }
        ++tier;
    }
    for (const char* client : {"web", "mobile", "partners"}) b.edge(client, "gateway");
    b.edge("web", "cdn");
    b.edge("mobile", "cdn");
    b.edge("admin", "auth");
    b.edge("admin", "gateway");
    b.edge("gateway", "auth", std::string("verify"));
    for (const char* service : {"catalog", "search", "cart", "checkout", "orders", "accounts", "reviews"})
        b.edge("gateway", service);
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
    b.group("clients", "Clients", ids[0]);
    b.group("edge", "Edge", ids[1]);
    b.group("services", "Services", ids[2]);
    b.group("data", "Data", ids[3]);
    return {"shop services", std::move(b.document)};
}

// 28 steps of handling an order, with yes/no decisions and two loop-backs.
inline RealisticDiagram orderFlowchart() {
    detail::DiagramBuilder b;
    const Size decision{140, 90};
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
    b.edge("stock", "reserve", std::string("yes"));
    b.edge("reserve", "charge");
    b.edge("charge", "paid");
    b.edge("paid", "retries", std::string("no"));
    b.edge("retries", "wait", std::string("yes"));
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
    b.edge("resend", "track");
    b.edge("lost", "refund");
    b.edge("delivered", "confirm", std::string("yes"));
    b.edge("confirm", "review");
    b.edge("review", "close");
    b.edge("refund", "close");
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
    for (const auto& [id, label] : states) b.node(id, label);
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
    for (const auto& [from, to, event] : transitions) b.edge(from, to, event);
    return {"order states", std::move(b.document)};
}

inline std::vector<RealisticDiagram> realisticDiagrams() { return {shopServices(), orderFlowchart(), orderStates()}; }

}  // namespace quillory::bench
