#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::DevServer {

// The folder of sample data files (JSON answers, documents) that route areas serve.
class SampleData {
public:
    explicit SampleData(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }

    // The file's content, or nothing when it is missing or the path would leave the folder
    // (absolute paths, "..", empty paths).
    std::optional<std::string> ReadText(std::string_view relativePath) const;

private:
    std::filesystem::path folder_;
};

}  // namespace Velmora::DevServer
