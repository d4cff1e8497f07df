/*
 * Gives tests of a single answer component a signed-in page and short ways to the dev server's
 * test controls. SetUp prepares the session and the page; the static helpers then turn a route
 * into the server's key and read back what the server recorded, or tell it what to reply. The
 * records live in the server, not in the page, so removing a component does not clear them.
 */
#pragma once

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <string>
#include <vector>

#include "devserver/DevAuth.h"
#include "runtime/text/UriEscape.h"
#include "ui/chat/ChatFixture.h"

namespace Velmora::UI::Answers::Testing {

// The chat's fixture (dev server, signed-in session, recording page script) rendering one answer
// component on its own.
class AnswerActionsFixture : public UI::Chat::Testing::ChatFixture {
protected:
    // Signing in comes before the page is composed, so a component rendered by a test finds the
    // session in place from its first render.
    void SetUp() override {
        ChatFixture::SetUp();
        SignIn();
        page.emplace(Compose());
        hub = scope->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
    }

    static UI::Chat::Testing::ChatServer& Server() { return UI::Chat::Testing::ChatServer::Get(); }

    static std::string Key(const Velmora::Shared::Services::ApiRoute& route) {
        return DevServer::DevAuth::RouteKey(route);
    }

    // The bodies the dev server kept for a route, in arrival order.
    static std::vector<std::string> Bodies(const Velmora::Shared::Services::ApiRoute& route) {
        std::vector<std::string> bodies;
        const auto list = boost::json::parse(Server().Control(
            "GET",
            "/test-control/bodies?route=" + Runtime::UriEscape::EscapeDataString(Key(route))));
        for (const auto& body : list.as_array()) bodies.emplace_back(body.as_string());
        return bodies;
    }

    struct Event {
        std::string Type;
        std::string Target;   // "" when none
        std::string Payload;  // "" when none
    };
    // The engagement events the dev server received, in arrival order.
    static std::vector<Event> Events() {
        std::vector<Event> events;
        const auto list = boost::json::parse(Server().Control("GET", "/test-control/engagement"));
        // A field that is absent, null or not a string reads as "".
        const auto text = [](const boost::json::object& o, std::string_view name) {
            const auto* value = o.if_contains(name);
            return value && value->is_string() ? std::string(value->as_string()) : std::string();
        };
        for (const auto& body : list.as_array()) {
            // The JSON is nested: each list entry is a string that holds a whole report, and a
            // report can carry several events. Two reports with one and two events give three
            // entries here.
            const auto report = boost::json::parse(body.as_string());
            for (const auto& item : report.as_object().at("events").as_array()) {
                const auto& event = item.as_object();
                events.push_back({text(event, "eventType"), text(event, "targetKey"),
                                  text(event, "payloadJson")});
            }
        }
        return events;
    }

    static int Requests(const Velmora::Shared::Services::ApiRoute& route) {
        return Server().Requests(Key(route));
    }

    // The body travels as a JSON string inside the command, so text that is itself broken JSON,
    // such as "{", reaches the component unchanged. Status and body are independent, which allows
    // a 200 with an unusable answer.
    void ForceBody(const Velmora::Shared::Services::ApiRoute& route, int status,
                   const std::string& body, const std::string& contentType = "application/json") {
        boost::json::object force{{"route", Key(route)},
                                  {"status", status},
                                  {"body", body},
                                  {"contentType", contentType}};
        Server().Control("POST", "/test-control/force", boost::json::serialize(force));
    }
};

}  // namespace Velmora::UI::Answers::Testing
