/*
 * The fixture puts a recording reporter among the services and lets the fake server answer from a
 * table, so a page can run with its requests and its reports both in view of the test. A test
 * fills the table with Answer, renders a page, lets it run until idle and then checks what was
 * sent, shown or reported. The table is read again at each request, so it can be changed between
 * two renders.
 */
#pragma once

#include <boost/json.hpp>

#include <string>
#include <vector>

#include "components/localization/IStringLocalizer.h"
#include "ui/pages/events/IErrorMessageReporter.h"
#include "ui/shell/ShellComponentRig.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Pages::Testing {

using Velmora::Shared::Testing::FakeAnswer;
using Velmora::Shared::Testing::SentRequest;

// Keeps every message report.
struct RecordingReporter : UI::Shared::Components::InAppEvents::IErrorMessageReporter {
    struct Report {
        std::string Message;
        Level ReportLevel;
        Fields Tags;
        IErrorMessageReporter::Extras Extras;
    };
    std::vector<Report> Reports;
    void CaptureMessage(std::string message, Level level, Fields tags, Extras extras) override {
        Reports.push_back({std::move(message), level, std::move(tags), std::move(extras)});
    }
};

// The shell's component rig with the pages' own services; answers come from a table of path
// suffixes (the first that the request's address contains wins; else 404).
class EngagementRig : public UI::Shared::Testing::ShellComponentRig {
protected:
    EngagementRig() {
        services.AddSingleton<UI::Shared::Components::InAppEvents::IErrorMessageReporter>(reporter);
        // The lambda keeps this, so it sees the answers as they stand when a request arrives, and
        // it must not run after the rig is gone.
        auth.Server->SetResponder([this](const SentRequest& request) {
            for (const auto& [path, answer] : answers) {
                if (request.Uri.find(path) != std::string::npos) return answer;
            }
            return FakeAnswer{404, ""};
        });
    }

    // New entries go to the end, so an older entry that also matches keeps winning; call
    // ClearAnswers before giving a path another answer.
    void Answer(std::string path, FakeAnswer answer) {
        answers.emplace_back(std::move(path), std::move(answer));
    }
    void ClearAnswers() { answers.clear(); }

    std::string Text(std::string_view key) {
        return std::string((*Service<Velmora::Components::IStringLocalizer<
                                UI::Shared::Localization::SharedResource>>())[key]);
    }
    static boost::json::value Json(const std::string& text) { return boost::json::parse(text); }

    std::vector<std::pair<std::string, FakeAnswer>> answers;
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
};

}  // namespace Velmora::UI::Pages::Testing
